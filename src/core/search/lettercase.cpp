/*
 * Maps single characters between cases by table. A few letters whose partners fall outside the
 * tables are tested first. Then come ranges where the lower case lies a fixed distance above the
 * upper case, then ranges of alternating pairs. Characters in none of these map to themselves.
 * Each function only moves a character in its own direction.
 */
#include "core/search/lettercase.h"

#include <array>

namespace lumetra {

namespace {

// Upper-case letters first..last whose lower-case forms are delta further on.
struct ShiftedRange {
    char32_t first;
    char32_t last;
    char32_t delta;
};

// E.g. {0x41, 0x5A, 32} maps 0x61 up to 0x41 and 0x41 down to 0x61.
constexpr std::array<ShiftedRange, 14> ShiftedRanges = {{
    {0x41, 0x5A, 32},
    {0xC0, 0xD6, 32},
    {0xD8, 0xDE, 32},
    {0x386, 0x386, 38},
    {0x388, 0x38A, 37},
    {0x38C, 0x38C, 64},
    {0x38E, 0x38F, 63},
    {0x391, 0x3A1, 32},
    {0x3A3, 0x3AB, 32},
    {0x400, 0x40F, 80},
    {0x410, 0x42F, 32},
    {0x4C0, 0x4C0, 15},
    {0x531, 0x556, 48},
    {0xFF21, 0xFF3A, 32},
}};

// Ranges where upper- and lower-case letters alternate, the upper-case one first.
struct AlternatingRange {
    char32_t first;
    char32_t last;
};

// Even offsets from first are upper case. E.g. in {0x100, 0x12F}, 0x100 lowers to 0x101 and 0x101
// uppers to 0x100.
constexpr std::array<AlternatingRange, 16> AlternatingRanges = {{
    {0x100, 0x12F},
    {0x132, 0x137},
    {0x139, 0x148},
    {0x14A, 0x177},
    {0x179, 0x17E},
    {0x1CD, 0x1DC},
    {0x1DE, 0x1EF},
    {0x1F8, 0x21F},
    {0x222, 0x233},
    {0x246, 0x24F},
    {0x460, 0x481},
    {0x48A, 0x4BF},
    {0x4C1, 0x4CE},
    {0x4D0, 0x52F},
    {0x1E00, 0x1E95},
    {0x1EA0, 0x1EFF},
}};

// Letters whose case partners lie outside the regular ranges, or whose mapping goes one way.
constexpr char32_t CapitalYDiaeresis = 0x178; // its lower-case form is U+00FF
constexpr char32_t SmallYDiaeresis = 0xFF;
constexpr char32_t FinalSigma = 0x3C2;
constexpr char32_t CapitalSigma = 0x3A3;
constexpr char32_t DotlessI = 0x131;
constexpr char32_t CapitalIWithDot = 0x130;
constexpr char32_t LongS = 0x17F;

} // namespace

// The one-way letters are tested before any range.
char32_t upperCaseLetter(char32_t c) {
    switch (c) {
    case SmallYDiaeresis:
        return CapitalYDiaeresis;
    case FinalSigma:
        return CapitalSigma;
    case DotlessI:
        return U'I';
    case LongS:
        return U'S';
    default:
        break;
    }
    for (const ShiftedRange& range : ShiftedRanges) {
        // Lower-case forms span first + delta to last + delta. E.g. 0x3C3 with {0x3A3, 0x3AB, 32}
        // lies in 0x3C3..0x3CB and gives 0x3A3.
        if (c >= range.first + range.delta && c <= range.last + range.delta)
            return c - range.delta;
    }
    for (const AlternatingRange& range : AlternatingRanges) {
        // Odd offsets are the lower-case members of a pair.
        if (c >= range.first && c <= range.last && (c - range.first) % 2 == 1)
            return c - 1;
    }
    return c;
}

char32_t lowerCaseLetter(char32_t c) {
    switch (c) {
    case CapitalYDiaeresis:
        return SmallYDiaeresis;
    case CapitalIWithDot:
        return U'i';
    default:
        break;
    }
    for (const ShiftedRange& range : ShiftedRanges) {
        if (c >= range.first && c <= range.last)
            return c + range.delta;
    }
    for (const AlternatingRange& range : AlternatingRanges) {
        // Even offsets are upper case, e.g. 0x100 gives 0x101.
        if (c >= range.first && c <= range.last && (c - range.first) % 2 == 0)
            return c + 1;
    }
    return c;
}

} // namespace lumetra
