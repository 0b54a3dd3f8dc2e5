#include "core/config/linefile.h"

#include "core/io/atomicfile.h"

namespace lumetra {

std::vector<std::string> splitLines(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Result<std::vector<std::string>> readLineFile(const std::filesystem::path& path) {
    Result<std::string> bytes = readWholeFile(path);
    if (!bytes) {
        return bytes.error();
    }
    return splitLines(*bytes);
}

Status writeLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    return writeFileAtomically(path, joinLines(lines));
}

std::size_t entryCount(const std::vector<std::string>& lines, std::size_t entrySize) {
    return entrySize == 0 ? 0 : lines.size() / entrySize;
}

} // namespace lumetra
