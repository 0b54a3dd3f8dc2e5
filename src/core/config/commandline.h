#pragma once

#include <string>
#include <string_view>

namespace lumetra {

// The file to open from a command line such as
//   "/opt/Lumetra/lumetra" "/home/u/My Files/a.txt"
// Quotes are dropped; the path is the rest of the line after the executable's file name and
// one separating blank, blanks kept. The name is matched without regard to ASCII case, and
// only where it ends the executable's path (followed by a blank or the end), so a folder of
// the same name ("/opt/Lumetra/") is passed over. Empty when nothing follows the name or the
// name is absent.
std::string pathFromCommandLine(std::string_view commandLine, std::string_view executableFileName);

} // namespace lumetra
