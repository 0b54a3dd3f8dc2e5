#include "core/exe/exereportlines.h"

#include "core/exe/exereport.h"

#include <algorithm>
#include <cstring>

namespace lumetra::exereport {

void appendHex(std::string& out, std::uint64_t value, int minDigits) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = count; i < minDigits; ++i) {
        out += '0';
    }
    while (count > 0) {
        out += digits[--count];
    }
}

void openSection(std::vector<std::string>& lines, std::string_view blank, std::string_view title) {
    lines.emplace_back(blank);
    lines.emplace_back(title);
    lines.emplace_back(Separator);
}

void failSection(std::vector<std::string>& lines, std::string_view message) {
    openSection(lines, " ", message);
}

void cut(std::vector<std::string>& lines) {
    lines.emplace_back(ExeReportCutLine);
}

std::optional<std::string_view> terminatedText(ByteView place) {
    if (place.empty()) {
        return std::nullopt;
    }
    const std::size_t limit = std::min(place.size(), MaxExeNameLength + 1);
    const void* zero = std::memchr(place.data(), 0, limit);
    if (zero == nullptr) {
        return std::nullopt;
    }
    return std::string_view(reinterpret_cast<const char*>(place.data()),
                            static_cast<const std::uint8_t*>(zero) - place.data());
}

std::optional<std::string_view> nameAt(const PeImage& image, std::uint32_t rva) {
    const RvaPlace place = image.Locate(rva);
    if (place.pastTheEnd) {
        return std::nullopt;
    }
    if (place.bytes.empty()) {
        return std::string_view();
    }
    return terminatedText(place.bytes);
}

bool writeFields(ByteView bytes, std::uint64_t base, std::span<const Field> fields,
                 std::vector<std::string>& lines) {
    for (const Field& field : fields) {
        const std::uint64_t at = base + field.offset;
        std::optional<std::uint64_t> value;
        if (field.width == 2) {
            value = readU16(bytes, at);
        } else if (field.width == 4) {
            value = readU32(bytes, at);
        } else {
            value = readU64(bytes, at);
        }
        if (!value) {
            cut(lines);
            return false;
        }
        std::string line(field.label);
        appendHex(line, *value, field.digits);
        lines.push_back(std::move(line));
    }
    return true;
}

} // namespace lumetra::exereport
