/*
 * Decodes a PGX grey image into opaque Rgba32 grey pixels. One position, at, walks the text header
 * byte by byte and then, just past its newline, the samples. Every header part is checked before
 * the size limits, and the count of whole rows present decides the allocation. Each sample is
 * assembled in the stated byte order, sign-extended, shifted, clamped and scaled to 8 bits.
 */
#include "core/decoders/pgx.h"

#include "core/decoders/decodelimits.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

namespace lumetra {
namespace {

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a valid PGX image: " + why + "."};
}

bool isBlank(std::uint8_t c) {
    return c == ' ' || c == '\t';
}

// Skips blanks and returns how many there were.
std::size_t skipBlanks(std::span<const std::uint8_t> bytes, std::size_t& at) {
    // The count lets callers insist on a separator.
    const std::size_t start = at;
    while (at < bytes.size() && isBlank(bytes[at])) {
        ++at;
    }
    return at - start;
}

// A decimal number of at most ten digits, so that it cannot overflow.
std::optional<std::uint64_t> readNumber(std::span<const std::uint8_t> bytes, std::size_t& at) {
    // Stops at the first non-digit. Ten digits reach at most 9999999999, far inside 64 bits, and
    // no digits give nullopt.
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
        if (++digits > 10) {
            return std::nullopt;
        }
        value = value * 10 + (bytes[at++] - '0');
    }
    if (digits == 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

Result<RasterImage> decodePgx(std::span<const std::uint8_t> bytes) {
    // Past "PG", at least one blank must follow, then two bytes of byte order.
    std::size_t at = 2;
    if (bytes.size() < at || bytes[0] != 'P' || bytes[1] != 'G' || skipBlanks(bytes, at) == 0 ||
        bytes.size() - at < 2) {
        return invalid("the header is missing");
    }
    const bool bigEndian = bytes[at] == 'M' && bytes[at + 1] == 'L';
    if (!bigEndian && !(bytes[at] == 'L' && bytes[at + 1] == 'M')) {
        return invalid("the byte order is neither ML nor LM");
    }
    at += 2;
    // The sign may stand apart from the depth or be written against it.
    bool isSigned = false;
    const std::size_t signStart = at;
    // Any mix of blanks, + and - is taken, and one - anywhere makes the samples signed: "ML -12"
    // and "ML - 12" are signed, while "ML12" is refused.
    while (at < bytes.size() && (isBlank(bytes[at]) || bytes[at] == '+' || bytes[at] == '-')) {
        isSigned |= bytes[at++] == '-';
    }
    if (at == signStart) {
        return invalid("the header is malformed");
    }
    const auto depth = readNumber(bytes, at);
    const bool blankBeforeWidth = skipBlanks(bytes, at) > 0;
    const auto width = readNumber(bytes, at);
    const bool blankBeforeHeight = skipBlanks(bytes, at) > 0;
    const auto height = readNumber(bytes, at);
    // The header may end in blanks and a CR before the newline it requires.
    skipBlanks(bytes, at);
    if (at < bytes.size() && bytes[at] == '\r') {
        ++at;
    }
    if (!depth || !width || !height || !blankBeforeWidth || !blankBeforeHeight ||
        at >= bytes.size() || bytes[at] != '\n') {
        return invalid("the header is malformed");
    }
    ++at;
    if (*depth == 0) {
        return invalid("the depth is 0");
    }
    // At most 32 bits keeps 1 << depth inside 64 bits and samples to four bytes.
    if (*depth > 32) {
        return Error{ENOTSUP,
                     "PGX images of depth " + std::to_string(*depth) + " are not supported."};
    }
    if (*width == 0 || *height == 0) {
        return invalid("the image has no pixels");
    }
    // Each is checked first, so that the product cannot wrap.
    if (*width > kMaxDecodedImageBytes / 4 || *height > kMaxDecodedImageBytes / 4 ||
        *width * *height > kMaxDecodedImageBytes / 4) {
        return Error{EFBIG, "The PGX image is too large: " + std::to_string(*width) + " x " +
                                std::to_string(*height) + " pixels."};
    }
    const std::size_t sampleBytes = (*depth + 7) / 8;
    const std::size_t rowBytes = static_cast<std::size_t>(*width) * sampleBytes;
    // Whole rows only: width 100 at depth 16 gives 200-byte rows, so 1050 bytes after the header
    // give 5 rows. rowBytes is at least 1.
    const std::size_t rows = std::min<std::size_t>(*height, (bytes.size() - at) / rowBytes);
    // Allocate only what the samples present could cover.
    const std::uint64_t stride = *width * 4;
    if (!dataCanFill(stride * *height, stride * rows)) {
        return invalid("the file holds far too few samples for " + std::to_string(*width) + " x " +
                       std::to_string(*height) + " pixels");
    }

    RasterImage image;
    image.width = static_cast<int>(*width);
    image.height = static_cast<int>(*height);
    image.stride = static_cast<std::size_t>(*width) * 4;
    image.format = RasterImage::Format::Rgba32;
    // Opaque black; rows past the data keep it.
    image.bytes.assign(image.stride * image.height, 0);
    for (std::size_t i = 3; i < image.bytes.size(); i += 4) {
        image.bytes[i] = 0xff;
    }

    const std::int64_t maxValue = (std::int64_t{1} << *depth) - 1;
    // Signed samples move up by half the range, so that the most negative value is black.
    const std::int64_t offset = isSigned ? std::int64_t{1} << (*depth - 1) : 0;
    std::uint8_t* out = image.bytes.data();
    for (std::size_t i = 0; i < rows * image.width; ++i, at += sampleBytes, out += 4) {
        std::uint64_t raw = 0;
        for (std::size_t b = 0; b < sampleBytes; ++b) {
            // ML puts the first byte in the high bits; LM reads the last byte first.
            const std::size_t index = bigEndian ? b : sampleBytes - 1 - b;
            raw = raw << 8 | bytes[at + index];
        }
        // Values are read as wide as they are stored, so out-of-range ones are clamped below.
        std::int64_t value = static_cast<std::int64_t>(raw);
        const unsigned storedBits = 8 * static_cast<unsigned>(sampleBytes);
        // The sign is that of the stored width, not the depth. At depth 12 in two bytes, 0xF800
        // becomes 63488 - 65536 = -2048, and the offset of 2048 then makes it 0, black.
        if (isSigned && (raw >> (storedBits - 1)) != 0) {
            value -= std::int64_t{1} << storedBits;
        }
        // Stored values beyond the depth saturate: unsigned depth 12 with 0xFFFF gives 4095,
        // white.
        value = std::clamp<std::int64_t>(value + offset, 0, maxValue);
        // Rounded down, as ImageMagick reduces 16-bit greys to 8 bits.
        const auto grey = static_cast<std::uint8_t>(value * 255 / maxValue);
        // At depth 12, 2048 * 255 / 4095 gives 127.
        out[0] = out[1] = out[2] = grey;
    }
    return image;
}

} // namespace lumetra
