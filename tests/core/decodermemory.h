#pragma once

#include "bytefixture.h"
#include "core/decoders/rasterimage.h"
#include "core/result.h"

#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string>
#include <sys/resource.h>

// Checking that a picture decoder allocates no more than a file's data can fill.
namespace lumetra {

using PictureDecoder = Result<RasterImage> (*)(std::span<const std::uint8_t>);

// How far the process's peak resident memory rose while work ran, in bytes. Pages a decoder
// allocates and fills count; a rise below the earlier peak would not, so tests run it early.
template <class Work> std::int64_t peakMemoryGrowth(Work&& work) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    work();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return (std::int64_t{after.ru_maxrss} - before.ru_maxrss) * 1024;
}

inline Bytes bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// What a file that claims a picture size shows: refused (without allocating the picture), or
// the picture at its full size.
struct ClaimCase {
    const char* name;
    Bytes file;
    bool shown;
    int width = 0;
    int height = 0;
};

inline void PrintTo(const ClaimCase& claim, std::ostream* out) {
    *out << claim.name;
}

// A file claiming far more pixels than its data can fill is refused before the picture is
// allocated; one cut short, but not far, still shows at its full size.
inline void expectAllocationWithinData(PictureDecoder decode, const ClaimCase& claim) {
    Result<RasterImage> image = Error{};
    const std::int64_t growth = peakMemoryGrowth([&] { image = decode(claim.file); });
    if (!claim.shown) {
        EXPECT_LT(growth, std::int64_t{32} << 20);
        ASSERT_FALSE(image.ok());
        EXPECT_EQ(image.error().code, EINVAL);
        EXPECT_NE(image.error().message.find("far too"), std::string::npos)
            << image.error().message;
        return;
    }
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, claim.width);
    EXPECT_EQ(image->height, claim.height);
    EXPECT_EQ(image->bytes.size(), image->stride * static_cast<std::size_t>(claim.height));
}

} // namespace lumetra
