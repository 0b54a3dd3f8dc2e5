#include "core/config/commandline.h"

#include "core/text/asciicase.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <system_error>

namespace lumetra {

std::string pathFromCommandLine(std::string_view commandLine, std::string_view executableFileName) {
    std::string line;
    std::remove_copy(commandLine.begin(), commandLine.end(), std::back_inserter(line), '"');
    if (executableFileName.empty()) {
        return {};
    }
    for (std::size_t at = 0; at + executableFileName.size() <= line.size(); ++at) {
        const std::size_t end = at + executableFileName.size();
        const bool startsName =
            at == 0 || line[at - 1] == '/' || line[at - 1] == '\\' || line[at - 1] == ' ';
        const bool endsName = end == line.size() || line[end] == ' ';
        if (startsName && endsName &&
            equalsIgnoreCase(std::string_view(line).substr(at, executableFileName.size()),
                             executableFileName)) {
            return end + 1 < line.size() ? line.substr(end + 1) : std::string();
        }
    }
    return {};
}

std::string absoluteCommandLinePath(std::string_view path, std::string_view workingFolder) {
    if (path.empty() || path.front() == '/') {
        return std::string(path);
    }
    const std::filesystem::path joined =
        (std::filesystem::path(workingFolder) / std::filesystem::path(path)).lexically_normal();
    return joined.native();
}

std::string workingFolder() {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::current_path(error);
    const char* shell = std::getenv("PWD");
    struct stat named {};
    struct stat current {};
    if (shell != nullptr && shell[0] == '/' && ::stat(shell, &named) == 0 &&
        ::stat(".", &current) == 0 && named.st_dev == current.st_dev &&
        named.st_ino == current.st_ino) {
        return shell;
    }
    return error ? std::string("/") : real.native();
}

} // namespace lumetra
