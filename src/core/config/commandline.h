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

// The path made absolute against the folder the program was started in. ".." and "." are
// resolved by the names alone, as the shell's "cd" does, so a symbolic link among the folders
// counts as the folder it stands for and the file itself is never resolved. An absolute path
// and an empty one stay as they are.
std::string absoluteCommandLinePath(std::string_view path, std::string_view workingFolder);

// The current folder as the shell that started the program names it: $PWD when it names the
// current folder (it keeps the symbolic links the user went through), else the real path.
std::string workingFolder();

} // namespace lumetra
