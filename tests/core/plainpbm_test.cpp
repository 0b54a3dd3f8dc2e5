/*
 * Checks the plain-text PBM decoder: bit grids written packed, spaced, or with comments between
 * the tokens all decode to the same 3 × 2 pattern, and malformed or oversized files come back as
 * errors that carry a message. Each case builds the file as a string, views it as bytes and reads
 * back one marker per pixel.
 */
#include "core/decoders/plainpbm.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace lumetra {
namespace {

// The span points into the string's own buffer, so the string must stay alive while the span is
// used.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the first byte of each four-byte pixel, turning 0 into '#' and anything else into '.', so
// the rows 101 and 010 give "#.#.#.". It also checks that each pixel's fourth byte is 255.
std::string levels(const RasterImage& image) {
    std::string out;
    for (std::size_t at = 0; at < image.bytes.size(); at += 4) {
        out += image.bytes[at] == 0 ? '#' : '.';
        EXPECT_EQ(image.bytes[at + 3], 255);
    }
    return out;
}

TEST(PlainPbm, BitsWithOrWithoutSpaceAndCommentsBetweenThem) {
    const std::pair<const char*, std::string> cases[] = {
        {"packed", "P1\n3 2\n101\n010\n"},
        {"spaced", "P1 3 2 1 0 1 0 1 0"},
        {"comments", "P1#a\n3#b\n 2\n10#c\n1 0 1\r\n0"},
    };
    for (const auto& [name, text] : cases) {
        const auto image = decodePlainPbm(bytesOf(text));
        ASSERT_TRUE(image) << name << ": " << image.error().message;
        EXPECT_EQ(image->width, 3) << name;
        EXPECT_EQ(image->height, 2) << name;
        EXPECT_EQ(levels(*image), "#.#.#.") << name;
    }
}

TEST(PlainPbm, BrokenFilesAreErrors) {
    const std::pair<const char*, std::string> cases[] = {
        {"raw PBM", "P4\n3 2\n\x01\x02"},           {"cut short", "P1\n3 2\n10101"},
        {"other character", "P1\n3 2\n1012 0 1"},   {"zero width", "P1\n0 2\n"},
        {"number too long", "P1\n1234567890 1\n1"}, {"huge", "P1\n50000 50000\n1"},
    };
    for (const auto& [name, text] : cases) {
        const auto image = decodePlainPbm(bytesOf(text));
        ASSERT_FALSE(image) << name;
        EXPECT_FALSE(image.error().message.empty()) << name;
    }
    // Only the oversized case is checked for its code: 50000 × 50000 must be refused as EFBIG.
    EXPECT_EQ(decodePlainPbm(bytesOf("P1\n50000 50000\n1")).error().code, EFBIG);
}

} // namespace
} // namespace lumetra
