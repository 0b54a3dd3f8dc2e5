/*
 * Tests HexText::format, which writes bytes as uppercase two-digit pairs separated by single
 * blanks, and HexText::parse, which turns such text back into bytes or gives nullopt.
 */
#include "core/hex/hextext.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexTextTest, FormatsUpperCasePairsSeparatedByBlanks) {
    EXPECT_EQ(HexText::format(Bytes{}), "");
    EXPECT_EQ(HexText::format(Bytes{0x0a}), "0A");
    EXPECT_EQ(HexText::format(Bytes{0x00, 0x1b, 0xff}), "00 1B FF");
}

TEST(HexTextTest, Parses) {
    struct Case {
        const char* text;
        std::optional<Bytes> bytes;
    };
    // Parse accepts pairs with no whitespace or any whitespace between them. It rejects an odd
    // digit count, a pair split by whitespace, non-hex characters and a 0x prefix.
    const Case cases[] = {
        {"", Bytes{}},
        {"0A 1B FF", Bytes{0x0a, 0x1b, 0xff}},
        {"0a1bff", Bytes{0x0a, 0x1b, 0xff}},
        {"  0A\t1B\r\n FF \n", Bytes{0x0a, 0x1b, 0xff}},
        {"A", std::nullopt},
        {"0A 1", std::nullopt},
        {"0 A", std::nullopt},
        {"0G", std::nullopt},
        {"Hello", std::nullopt},
        {"0x0A", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexText::parse(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(HexTextTest, FormatThenParseGivesAllByteValues) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    // The round trip covers all 256 byte values, so every digit pair must parse to the byte it was
    // formatted from.
    EXPECT_EQ(HexText::parse(HexText::format(all)), all);
}

} // namespace
} // namespace lumetra
