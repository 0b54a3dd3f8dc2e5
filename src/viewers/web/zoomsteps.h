#pragma once

// The zoom factors a web page steps through, one notch per zoom in or out, from 25% to 500%.
// A factor between notches steps to the nearest notch in the direction asked; at either end it
// stays.
double nextZoomFactor(double factor, bool zoomIn);
