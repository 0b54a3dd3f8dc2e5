#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace lumetra {

// Case folding of A-Z only. Names and keys are bytes: UTF-8 sequences and code-page letters
// must compare and lower-case as themselves, whatever the locale says.

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), asciiLower);
    return lower;
}

constexpr bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

} // namespace lumetra
