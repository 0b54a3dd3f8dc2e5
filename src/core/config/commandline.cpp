#include "core/config/commandline.h"

#include <algorithm>
#include <iterator>

namespace lumetra {

namespace {

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace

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

} // namespace lumetra
