/*
 * Checks, repairs and trims UTF-8, and converts between UTF-8 and UTF-16 little-endian. stepUtf8
 * lies under all of it: from a lead byte it measures either one well-formed character or one
 * maximal ill-formed part, so the validator, the repairer, cutUtf8Tail and utf8ToUtf16Le all agree
 * on where a character ends. skipAscii lets the validator and the repairer pass quickly over ASCII
 * runs.
 */
#include "core/text/unicode.h"

#include <cstdint>
#include <cstring>

namespace lumetra {

namespace {

struct Utf8Step {
    std::size_t length; // bytes taken: the character, or the ill-formed part to replace
    bool valid;
};

// One step through UTF-8 by the table of well-formed byte sequences in the Unicode standard.
Utf8Step stepUtf8(const unsigned char* p, const unsigned char* end) {
    // Needs p before end. low and high bound only the first trailing byte, then are reset to 80 to
    // BF. E0 80 gives length 1, so E0 and 80 are two ill-formed parts; E0 A0 41 gives length 2,
    // and 41 is read on.
    const unsigned char lead = *p;
    if (lead < 0x80) {
        return {1, true};
    }
    std::size_t trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
    } else if (lead == 0xE0) {
        trailing = 2;
        low = 0xA0; // no overlong forms
    } else if (lead == 0xED) {
        trailing = 2;
        high = 0x9F; // no surrogates
    } else if (lead >= 0xE1 && lead <= 0xEF) {
        trailing = 2;
    } else if (lead == 0xF0) {
        trailing = 3;
        low = 0x90;
    } else if (lead == 0xF4) {
        trailing = 3;
        high = 0x8F; // nothing above U+10FFFF
    } else if (lead >= 0xF1 && lead <= 0xF3) {
        trailing = 3;
    } else {
        return {1, false};
    }
    for (std::size_t i = 1; i <= trailing; ++i) {
        // When the input ends mid-character, the length covers the bytes present, which
        // cutUtf8Tail compares with how far it looked back.
        if (p + i == end || p[i] < low || p[i] > high) {
            return {i, false};
        }
        low = 0x80;
        high = 0xBF;
    }
    return {trailing + 1, true};
}

// Text is mostly ASCII: skip it eight bytes at a time.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* end) {
    // memcpy reads the eight bytes without needing alignment; the mask tests the top bit of each
    // byte, so byte order does not matter.
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & 0x8080808080808080u) != 0) {
            break;
        }
        p += 8;
    }
    while (p < end && *p < 0x80) {
        ++p;
    }
    return p;
}

const unsigned char* begin(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

char32_t decodeValid(const unsigned char* p, std::size_t length) {
    if (length == 1) {
        return p[0];
    }
    // The mask keeps the lead byte's payload bits: 1F for two bytes, 0F for three, 07 for four. C3
    // A9 gives (03 << 6) | 29 = E9.
    char32_t value = p[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        value = (value << 6) | (p[i] & 0x3F);
    }
    return value;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16Le(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    const unsigned char* p = begin(bytes);
    const unsigned char* end = p + bytes.size();
    while ((p = skipAscii(p, end)) < end) {
        const Utf8Step step = stepUtf8(p, end);
        if (!step.valid) {
            return false;
        }
        p += step.length;
    }
    return true;
}

std::string repairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const unsigned char* p = begin(bytes);
    const unsigned char* end = p + bytes.size();
    // copied marks the first byte not yet in out, so each run of good bytes is appended in one go.
    const unsigned char* copied = p;
    while ((p = skipAscii(p, end)) < end) {
        const Utf8Step step = stepUtf8(p, end);
        if (!step.valid) {
            out.append(reinterpret_cast<const char*>(copied), p - copied);
            out += ReplacementCharacter;
            copied = p + step.length;
        }
        p += step.length;
    }
    out.append(reinterpret_cast<const char*>(copied), end - copied);
    return out;
}

std::size_t cutUtf8Tail(std::string_view bytes) {
    const unsigned char* end = begin(bytes) + bytes.size();
    // A cut character has at most three of its four bytes, so at most three are looked at; an
    // ASCII byte ends the search with 0.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const unsigned char* p = end - back;
        if (*p < 0x80) {
            return 0;
        }
        if (*p >= 0xC0) {
            // Cut, not ill-formed: a lead byte, every byte up to the end fits, more expected.
            const Utf8Step step = stepUtf8(p, end);
            // Text ending E2 82 gives 2. Text ending ED A0 gives 0, since the step stops after ED
            // with length 1, not 2. The C2 to F4 test stops a lone last C0, whose length 1 equals
            // back, from being cut.
            return *p >= 0xC2 && *p <= 0xF4 && !step.valid && step.length == back ? back : 0;
        }
    }
    return 0;
}

std::string utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const unsigned char* p = begin(bytes);
    // Halving drops an odd last byte.
    const std::size_t units = bytes.size() / 2;
    const auto unitAt = [p](std::size_t i) -> char32_t { return p[2 * i] | (p[2 * i + 1] << 8); };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendUtf8(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
                   unitAt(i + 1) <= 0xDFFF) {
            // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600.
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
            ++i;
        } else {
            out += ReplacementCharacter;
        }
    }
    return out;
}

std::string utf8ToUtf16Le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    const unsigned char* p = begin(utf8);
    const unsigned char* end = p + utf8.size();
    while (p < end) {
        const Utf8Step step = stepUtf8(p, end);
        const char32_t c = step.valid ? decodeValid(p, step.length) : 0xFFFD;
        if (c >= 0x10000) {
            appendUtf16Le(out, 0xD800 + ((c - 0x10000) >> 10));
            appendUtf16Le(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUtf16Le(out, c);
        }
        p += step.length;
    }
    return out;
}

} // namespace lumetra
