#pragma once

#include "bytefixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds small Photoshop files for the decoder's tests, fuzz seeds and benchmarks.
namespace lumetra::psdwriter {

// One image resource block; data of odd length gets its pad byte.
inline std::string resource(int id, std::string_view data, std::string_view name = {}) {
    std::string block = "8BIM" + bigEndian(static_cast<std::uint64_t>(id), 2);
    block += static_cast<char>(name.size());
    block += name;
    if (name.size() % 2 == 0) {
        block += '\0';
    }
    block += bigEndian(data.size(), 4);
    block += data;
    if (data.size() % 2 != 0) {
        block += '\0';
    }
    return block;
}

// Resource 1005 with horizontal and vertical resolutions in pixels per inch.
inline std::string resolution(int horizontalDpi, int verticalDpi) {
    const auto oneDimension = [](int dpi) {
        const std::string fixed = bigEndian(static_cast<std::uint64_t>(dpi), 2) + bigEndian(0, 2);
        return fixed + bigEndian(1, 2) + bigEndian(1, 2);
    };
    return resource(1005, oneDimension(horizontalDpi) + oneDimension(verticalDpi));
}

// Resource 1005 with the same resolution both ways.
inline std::string resolution(int dpi) {
    return resolution(dpi, dpi);
}

// PackBits: repeats of three or more as runs, everything else as literals.
inline std::string packBits(std::string_view row) {
    std::string packed;
    std::size_t i = 0;
    while (i < row.size()) {
        std::size_t repeat = 1;
        while (i + repeat < row.size() && repeat < 128 && row[i + repeat] == row[i]) {
            ++repeat;
        }
        if (repeat >= 3) {
            packed += static_cast<char>(257 - repeat);
            packed += row[i];
            i += repeat;
            continue;
        }
        std::size_t literal = 0;
        while (i + literal < row.size() && literal < 128 &&
               !(i + literal + 2 < row.size() && row[i + literal] == row[i + literal + 1] &&
                 row[i + literal] == row[i + literal + 2])) {
            ++literal;
        }
        packed += static_cast<char>(literal - 1);
        packed += row.substr(i, literal);
        i += literal;
    }
    return packed;
}

struct Document {
    std::string signature = "8BPS";
    int version = 1;
    int channels = 3;
    int height = 1;
    int width = 1;
    int depth = 8;
    int mode = 3;
    std::string colourData;
    std::string resources;
    std::string layers; // the layer and mask section without its length
    int compression = 0;
    // One string of big-endian samples per channel, rows top to bottom.
    std::vector<std::string> planes;

    std::string header() const {
        return signature + bigEndian(static_cast<std::uint64_t>(version), 2) +
               std::string(6, '\0') + bigEndian(static_cast<std::uint64_t>(channels), 2) +
               bigEndian(static_cast<std::uint32_t>(height), 4) +
               bigEndian(static_cast<std::uint32_t>(width), 4) +
               bigEndian(static_cast<std::uint64_t>(depth), 2) +
               bigEndian(static_cast<std::uint64_t>(mode), 2);
    }

    // Everything up to the image data section.
    std::string sections() const {
        return header() + bigEndian(colourData.size(), 4) + colourData +
               bigEndian(resources.size(), 4) + resources + bigEndian(layers.size(), 4) + layers;
    }

    // The image data as stored: PackBits rows with their byte counts, or the planes as is.
    std::string imageData() const {
        std::string data = bigEndian(static_cast<std::uint64_t>(compression), 2);
        if (compression != 1) {
            for (const std::string& plane : planes) {
                data += plane;
            }
            return data;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(width) * (depth / 8);
        std::string counts;
        std::string rows;
        for (const std::string& plane : planes) {
            for (int y = 0; y < height; ++y) {
                const std::string packed = packBits(std::string_view(plane).substr(
                    static_cast<std::size_t>(y) * rowBytes, rowBytes));
                counts += bigEndian(packed.size(), 2);
                rows += packed;
            }
        }
        return data + counts + rows;
    }

    std::string bytes() const { return sections() + imageData(); }
};

// A plane of samples of depth bits.
inline std::string plane(const std::vector<unsigned>& samples, int depth = 8) {
    std::string bytes;
    for (unsigned sample : samples) {
        bytes += bigEndian(sample, depth / 8);
    }
    return bytes;
}

} // namespace lumetra::psdwriter
