#pragma once

#include "core/io/childprocess.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumetra {

// Runs program like runChild, but in a session of its own whose controlling terminal is a new
// pseudo-terminal: for programs that take a secret only from their terminal (unar's password
// prompt) and otherwise only from their arguments, which every local user can read. Each time
// the program's unfinished output line mentions a password and ends in ':', answer is typed
// and Enter pressed; a program that asks more than a few times is stopped. Its output is
// discarded. An answer with a line break in it is not typed at all: nothing is started.
ChildOutcome runChildOnTerminal(const std::filesystem::path& program,
                                const std::vector<std::string>& arguments,
                                const std::string& answer,
                                const std::function<bool()>& cancelled = {});

} // namespace lumetra
