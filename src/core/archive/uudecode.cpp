#include "core/archive/uudecode.h"

#include "core/exe/imagefile.h"
#include "core/io/atomicfile.h"
#include "core/io/fileerror.h"

#include <cerrno>
#include <cstring>

namespace lumetra {

namespace {

using Text = std::span<const std::uint8_t>;

constexpr std::string_view XxAlphabet =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

struct Line {
    std::string_view text; // without the line break and a trailing '\r'
    std::size_t start = 0;
    std::size_t next = 0; // start of the following line
};

Line lineAt(Text bytes, std::size_t start) {
    const char* base = reinterpret_cast<const char*>(bytes.data());
    const void* found = std::memchr(base + start, '\n', bytes.size() - start);
    const std::size_t end =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - base) : bytes.size();
    std::string_view text(base + start, end - start);
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    return {text, start, found ? end + 1 : end};
}

struct BeginLine {
    bool base64 = false;
    std::uint32_t mode = 0;
    std::string_view name;
};

std::optional<BeginLine> parseBegin(std::string_view line) {
    BeginLine begin;
    if (line.starts_with("begin-base64 ")) {
        begin.base64 = true;
        line.remove_prefix(13);
    } else if (line.starts_with("begin ")) {
        line.remove_prefix(6);
    } else {
        return std::nullopt;
    }
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '7') {
        begin.mode = begin.mode * 8 + static_cast<std::uint32_t>(line[digits] - '0');
        ++digits;
    }
    if (digits == 0 || digits > 6 || digits >= line.size() || line[digits] != ' ') {
        return std::nullopt;
    }
    line.remove_prefix(digits);
    while (!line.empty() && line.front() == ' ') {
        line.remove_prefix(1);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    if (line.empty()) {
        return std::nullopt;
    }
    begin.name = line;
    return begin;
}

// The 6-bit value of a character of a UU or XX line; -1 when it is not one.
int uuValue(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte <= 96 ? (byte - 32) & 63 : -1;
}

int xxValue(char c) {
    const std::size_t at = XxAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool allOf(std::string_view line, int (*value)(char)) {
    for (const char c : line) {
        if (value(c) < 0) {
            return false;
        }
    }
    return true;
}

// Decodes one length-prefixed line; false when it is not one in that alphabet.
bool decodeLine(std::string_view line, int (*value)(char), std::vector<std::uint8_t>& out) {
    if (line.empty() || !allOf(line, value)) {
        return false;
    }
    const int length = value(line[0]);
    // Trailing spaces are often lost in transit: missing characters count as zero.
    const auto at = [&](std::size_t i) { return i < line.size() ? value(line[i]) : 0; };
    for (int produced = 0, i = 1; produced < length; i += 4) {
        const auto index = static_cast<std::size_t>(i);
        const int a = at(index), b = at(index + 1), c = at(index + 2), d = at(index + 3);
        const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(a << 2 | b >> 4),
                                       static_cast<std::uint8_t>(b << 4 | c >> 2),
                                       static_cast<std::uint8_t>(c << 6 | d)};
        for (int k = 0; k < 3 && produced < length; ++k, ++produced) {
            out.push_back(bytes[k]);
        }
    }
    return true;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Reads the data lines after a begin line; gives where the block ends.
std::size_t decodeBody(Text text, std::size_t at, bool base64, UuBlock& block) {
    int (*alphabet)(char) = nullptr;
    std::uint32_t bits = 0;
    int bitCount = 0;
    bool padded = false;
    while (at < text.size()) {
        const Line line = lineAt(text, at);
        at = line.next;
        std::string_view content = line.text;
        while (!content.empty() && (content.back() == ' ' || content.back() == '\t') &&
               (base64 || content.starts_with("end"))) {
            content.remove_suffix(1);
        }
        if (base64) {
            if (content == "====") {
                return at;
            }
            for (const char c : content) {
                if (c == '=') {
                    padded = true;
                    continue;
                }
                const int value = base64Value(c);
                if (value < 0 || padded) {
                    block.damaged = true;
                    return at;
                }
                bits = bits << 6 | static_cast<std::uint32_t>(value);
                bitCount += 6;
                if (bitCount >= 8) {
                    bitCount -= 8;
                    block.data.push_back(static_cast<std::uint8_t>(bits >> bitCount));
                }
            }
            continue;
        }
        if (content == "end") {
            return at;
        }
        if (line.text.empty()) {
            continue;
        }
        if (alphabet == nullptr) {
            // UU characters stop at '`'; lower-case letters only occur in XX.
            alphabet = allOf(line.text, uuValue) ? uuValue : xxValue;
            block.encoding = alphabet == uuValue ? "UUEncode" : "XXEncode";
        }
        if (!decodeLine(line.text, alphabet, block.data)) {
            block.damaged = true;
            return line.start;
        }
    }
    return at;
}

std::optional<BeginLine> beginWithData(Text text, const Line& line) {
    auto begin = parseBegin(line.text);
    if (!begin || begin->base64) {
        return begin;
    }
    const Line data = lineAt(text, line.next);
    if (data.text.empty() || (!allOf(data.text, uuValue) && !allOf(data.text, xxValue))) {
        return std::nullopt;
    }
    return begin;
}

} // namespace

std::string uuSafeName(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    if (separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos) {
        return {};
    }
    return std::string(name);
}

std::optional<std::size_t> findUuBegin(Text text) {
    for (std::size_t at = 0; at < text.size();) {
        const Line line = lineAt(text, at);
        if (line.text.starts_with("begin") && beginWithData(text, line)) {
            return at;
        }
        at = line.next;
    }
    return std::nullopt;
}

std::vector<UuBlock> decodeUuBlocks(Text text, std::size_t maxBlocks) {
    std::vector<UuBlock> blocks;
    for (std::size_t at = 0; at < text.size() && blocks.size() < maxBlocks;) {
        const Line line = lineAt(text, at);
        const auto begin =
            line.text.starts_with("begin") ? beginWithData(text, line) : std::optional<BeginLine>();
        if (!begin) {
            at = line.next;
            continue;
        }
        UuBlock block;
        block.name = uuSafeName(begin->name);
        block.mode = begin->mode;
        block.encoding = begin->base64 ? "Base64" : "UUEncode";
        block.offset = at;
        const std::size_t end = decodeBody(text, line.next, begin->base64, block);
        block.encodedSize = end - at;
        blocks.push_back(std::move(block));
        at = std::max(end, line.next);
    }
    return blocks;
}

std::string uuEncodedName(const std::filesystem::path& uuFile) {
    const auto bytes = ReadImageFile(uuFile);
    if (!bytes) {
        return {};
    }
    const Text text(*bytes);
    std::string name;
    if (const auto at = findUuBegin(text)) {
        if (const auto begin = parseBegin(lineAt(text, *at).text)) {
            name = uuSafeName(begin->name);
        }
    }
    return name;
}

Result<std::filesystem::path> uuDecodeTo(const std::filesystem::path& uuFile,
                                         const std::filesystem::path& folder) {
    const auto bytes = ReadImageFile(uuFile);
    if (!bytes) {
        std::error_code ignored;
        const int code = std::filesystem::exists(uuFile, ignored) ? EINVAL : ENOENT;
        return fileError("Cannot read", uuFile, code);
    }
    std::vector<UuBlock> blocks = decodeUuBlocks(*bytes, 1);
    if (blocks.empty()) {
        return Error{EINVAL, "\"" + uuFile.string() + "\" holds no UU-encoded file."};
    }
    const UuBlock& block = blocks.front();
    if (block.name.empty()) {
        return Error{EINVAL, "The UU-encoded file in \"" + uuFile.string() +
                                 "\" has a name that cannot be used."};
    }
    if (block.damaged) {
        return Error{EINVAL, "The UU-encoded file in \"" + uuFile.string() + "\" is damaged."};
    }
    const std::filesystem::path target = folder / block.name;
    const Status written = writeFileAtomically(
        target, {reinterpret_cast<const char*>(block.data.data()), block.data.size()},
        ExistingEntry::ReplaceEntry);
    if (!written) {
        return written.error();
    }
    return target;
}

} // namespace lumetra
