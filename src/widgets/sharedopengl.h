#pragma once

// Qt WebEngine draws its pages with OpenGL contexts that must share their textures with the
// window's, through one context made for the whole process. Qt makes that context at start-up
// when asked to, which loads the OpenGL driver (a fifth of a second with a software renderer)
// before the window can show, web page or not. We make it when the first web page or video
// needs OpenGL, before anything of the window draws with OpenGL. Without OpenGL nothing is made
// and the engine draws in software.
void ensureSharedOpenGl();
