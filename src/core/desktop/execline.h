#pragma once

#include "core/desktop/desktopentry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

using CommandLine = std::vector<std::string>; // the program, then its arguments

// The command lines that open files with the application, from its Exec line: one for all the
// files where it takes a list (%F, %U), else one for each file. File names stay bytes and each
// fills one argument whatever it holds, as no shell reads the result. An application run in a
// terminal runs under x-terminal-emulator. Nothing when the Exec line is malformed (a quote not
// closed).
std::optional<std::vector<CommandLine>>
commandLinesFor(const DesktopApplication& application,
                const std::vector<std::filesystem::path>& files);

} // namespace lumetra
