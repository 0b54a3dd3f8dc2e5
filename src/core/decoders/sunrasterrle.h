#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumetra {

// Expands the byte-encoded run lengths of a Sun raster (type 2) piece by piece, so a run may
// carry over from one row into the next. 0x80 escapes: 0x80 0x00 is one literal 0x80,
// 0x80 n v is n + 1 copies of v; any other byte stands for itself.
class SunRasterRle {
public:
    // The most bytes three encoded bytes expand to.
    static constexpr std::size_t longestRun = 256;

    explicit SunRasterRle(std::span<const std::uint8_t> encoded) : m_encoded(encoded) {}

    // Fills `out` from its start and returns how many bytes it wrote: all of them unless the
    // encoded data ran out first.
    std::size_t expand(std::span<std::uint8_t> out);

private:
    std::span<const std::uint8_t> m_encoded;
    std::size_t m_position = 0;
    std::size_t m_runLeft = 0;
    std::uint8_t m_runValue = 0;
};

} // namespace lumetra
