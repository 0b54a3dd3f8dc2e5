#include "core/text/codepage.h"
#include "core/text/unicode.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lumetra {
namespace {

struct Conversion {
    std::string input;
    std::string expected;
};

TEST(Utf8, Validity) {
    const std::vector<std::string> valid = {
        "",
        "plain ASCII",
        "caf\xC3\xA9",                       // é
        "\xE2\x82\xAC",                      // €
        "\xF0\x9F\x98\x80",                  // U+1F600
        "\xF4\x8F\xBF\xBF",                  // U+10FFFF
        "12345678\xC3\xA9 12345678\xC3\xA9", // after whole ASCII words
    };
    for (const std::string& text : valid) {
        EXPECT_TRUE(isValidUtf8(text)) << testing::PrintToString(text);
    }
    const std::vector<std::string> invalid = {
        "\x80",             // continuation without a lead
        "\xC0\x80",         // overlong NUL
        "\xE0\x80\x80",     // overlong
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF5\x80\x80\x80", // lead byte never used
        "\xFF",
        "caf\xC3",         // cut off
        "\xE2\x82",        // cut off
        "12345678\xE9xyz", // windows-1252 é after a whole ASCII word
        "1234567\xE9",     // in the bytes after the last whole word
    };
    for (const std::string& text : invalid) {
        EXPECT_FALSE(isValidUtf8(text)) << testing::PrintToString(text);
    }
}

// One U+FFFD per maximal ill-formed part, so "a", lead, continuation, "b" loses no letter.
TEST(Utf8, RepairReplacesIllFormedParts) {
    const std::string r(ReplacementCharacter);
    const std::vector<Conversion> cases = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {std::string("a\xE2\x82") + "b", "a" + r + "b"},
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF", r + r},
        {"\xED\xA0\x80", r + r + r},
        {"x\xFFy\x80z", "x" + r + "y" + r + "z"},
        {"0123456789\xE9", "0123456789" + r},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(repairUtf8(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(Utf8, CutTailIsOnlyAnUnfinishedCharacter) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},           {"ab", 0},           {"ab\xC3", 1},
        {"ab\xE2\x82", 2}, {"\xF0\x9F\x98", 3}, {"ab\xE2\x82\xAC", 0}, // complete
        {"ab\xFF", 0},                                                 // ill-formed, not cut
        {"ab\xC1", 0},     {"ab\x80", 0},       {"\xE0\x80", 0},       // ill-formed second byte
    };
    for (const auto& [text, cut] : cases) {
        EXPECT_EQ(cutUtf8Tail(text), cut) << testing::PrintToString(text);
    }
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int value : values) {
        out += static_cast<char>(value);
    }
    return out;
}

TEST(Utf16, LittleEndianToUtf8) {
    const std::string r(ReplacementCharacter);
    const std::vector<Conversion> cases = {
        {bytes({'A', 0}), "A"},
        {bytes({0xE9, 0}), "\xC3\xA9"},
        {bytes({0xAC, 0x20}), "\xE2\x82\xAC"},
        {bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"}, // surrogate pair
        {bytes({0x3D, 0xD8}), r},                              // high surrogate at the end
        {bytes({0x3D, 0xD8, 'A', 0}), r + "A"},
        {bytes({0x00, 0xDE, 'A', 0}), r + "A"}, // low surrogate alone
        {bytes({'A', 0, 'B'}), "A"},            // odd last byte
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(utf16LeToUtf8(c.input), c.expected) << testing::PrintToString(c.input);
    }
}

TEST(Utf16, FromUtf8RoundTrips) {
    const std::string text = "A\xC3\xA9\xF0\x9F\x98\x80";
    const std::string utf16 = utf8ToUtf16Le(text);
    EXPECT_EQ(utf16, bytes({'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(utf16LeToUtf8(utf16), text);
    EXPECT_EQ(utf8ToUtf16Le("\xFF"), bytes({0xFD, 0xFF}));
}

struct Narrow {
    std::string bytes;
    std::string codePage;
    std::string expected;
};

TEST(CodePage, NarrowToUtf8) {
    const std::string r(ReplacementCharacter);
    const std::vector<Narrow> cases = {
        {"caf\xC3\xA9", "windows-1252", "caf\xC3\xA9"}, // valid UTF-8 stays
        {"caf\xE9", "windows-1252", "caf\xC3\xA9"},
        {"\x80 \x9F", "windows-1252", "\xE2\x82\xAC \xC5\xB8"},      // € Ÿ: not Latin-1
        {"caf\xE9", "windows-1251", "caf\xD0\xB9"},                  // й
        {std::string("a\x81") + "b", "windows-1252", "a" + r + "b"}, // unmapped byte
        {"caf\xE9", "no-such-code-page", "caf\xC3\xA9"},
        {"caf\xE9", "", "caf\xC3\xA9"},                          // not the locale's charset
        {"\xD6\xD0\xCE\xC4", "GBK", "\xE4\xB8\xAD\xE6\x96\x87"}, // 中文
        {"a\xD6", "GBK", "a" + r},                               // cut double-byte character
    };
    for (const Narrow& c : cases) {
        EXPECT_EQ(narrowToUtf8(c.bytes, c.codePage), c.expected)
            << testing::PrintToString(c.bytes) << " " << c.codePage;
    }
    EXPECT_EQ(codePageToUtf8("\xC3\xA9", DefaultCodePage), "\xC3\x83\xC2\xA9");
}

TEST(CodePage, Utf8ToNarrow) {
    const std::vector<Narrow> cases = {
        {"caf\xC3\xA9\r\n", "windows-1252", "caf\xE9\r\n"},
        {"\xE2\x82\xAC", "windows-1252", "\x80"},
        {"\xD0\xB9", "windows-1251", "\xE9"},
        {"caf\xC3\xA9", "no-such-code-page", "caf\xE9"},
    };
    for (const Narrow& c : cases) {
        const Result<std::string> narrow = utf8ToNarrow(c.bytes, c.codePage);
        ASSERT_TRUE(narrow.ok()) << narrow.error().message;
        EXPECT_EQ(*narrow, c.expected) << c.codePage;
    }
}

TEST(CodePage, Utf8ToNarrowRefusesToLoseCharacters) {
    const Result<std::string> chinese = utf8ToNarrow("ok \xE4\xB8\xAD", "windows-1252");
    ASSERT_FALSE(chinese.ok());
    EXPECT_NE(chinese.error().message.find("\xE4\xB8\xAD"), std::string::npos)
        << chinese.error().message;
    EXPECT_NE(chinese.error().message.find("windows-1252"), std::string::npos);

    // Transliteration would quietly write "e".
    EXPECT_FALSE(utf8ToNarrow("\xC3\xA9", "ASCII//TRANSLIT").ok());
    EXPECT_FALSE(utf8ToNarrow("a\xFF", "windows-1252").ok());
}

} // namespace
} // namespace lumetra
