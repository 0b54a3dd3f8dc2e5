#pragma once

#include <cstdint>

// How much memory a picture may take once decoded.
namespace lumetra {

// The most one decoded picture may take: 1 GiB of pixels. Decoders refuse larger pictures
// and libraries they drive are held to it.
inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{1} << 30;

// Whether a decoder may allocate imageBytes for a picture whose data can fill at most
// reachableBytes of them, counted at the best ratio its compression allows. A file cut short
// still shows what it holds, with the rest filled in, as long as the data could fill half of
// the picture or the picture is small; beyond that a few bytes could claim a gigabyte.
constexpr bool dataCanFill(std::uint64_t imageBytes, std::uint64_t reachableBytes) {
    constexpr std::uint64_t alwaysAllowedBytes = std::uint64_t{16} << 20;
    return imageBytes <= alwaysAllowedBytes || imageBytes / 2 <= reachableBytes;
}

} // namespace lumetra
