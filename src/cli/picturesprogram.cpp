#include "cli/picturesprogram.h"

#include "cli/executabledirectory.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

// The picture commands need Qt's GUI libraries, whose loading would slow the start of every
// other command; they live in a program of their own. Replacing this process keeps the exit
// status and the standard streams exactly those of that program.
int runPicturesProgram(char* argv[]) {
    const auto program = executableDirectory(argv[0]) / "lumetra-cli-pictures";
    ::execv(program.c_str(), argv);
    std::cerr << "lumetra-cli: cannot run " << program.string() << ": " << std::strerror(errno)
              << '\n';
    return 1;
}
