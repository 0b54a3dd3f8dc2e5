#pragma once

// Runs lumetra-cli-pictures from the folder of this executable with the same arguments; returns
// only when it cannot be started, after saying why.
int runPicturesProgram(char* argv[]);
