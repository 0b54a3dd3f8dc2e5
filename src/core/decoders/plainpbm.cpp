/*
 * Decodes a plain PBM file into opaque Rgba32 black and white pixels. After looksLikePlainPbm
 * confirms the P1 signature, a Scanner starting past it reads the width, the height and then one
 * character per pixel, skipping white space and comments. The size limit and the count of bytes
 * left are checked before the pixel buffer is allocated.
 */
#include "core/decoders/plainpbm.h"

#include "core/decoders/decodelimits.h"

#include <cerrno>
#include <string>

namespace lumetra {
namespace {

Error invalid(const std::string& why) {
    return Error{EINVAL, "Not a readable PBM image: " + why + "."};
}

bool isSpace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks the text, skipping white space and comments.
class Scanner {
public:
    explicit Scanner(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // The next character that is neither white space nor part of a comment; 0 at the end.
    std::uint8_t next() {
        // A comment runs to the line end, whose line break is then skipped as white space; the
        // loop goes on, so several comments and blanks in a row are passed.
        while (m_at < m_bytes.size()) {
            const std::uint8_t c = m_bytes[m_at++];
            if (c == '#') {
                while (m_at < m_bytes.size() && m_bytes[m_at] != '\n' && m_bytes[m_at] != '\r') {
                    ++m_at;
                }
            } else if (!isSpace(c)) {
                return c;
            }
        }
        return 0;
    }

    // A decimal number of at most nine digits; -1 when there is none.
    int number() {
        // Only the first digit goes through next(), so white space and comments may come before a
        // number but never split it. A tenth digit gives -1, which keeps the value below 2^31.
        std::uint8_t c = next();
        if (c < '0' || c > '9') {
            return -1;
        }
        int value = 0;
        for (int digits = 0;; ++digits) {
            if (digits == 9) {
                return -1;
            }
            value = value * 10 + (c - '0');
            if (m_at >= m_bytes.size() || m_bytes[m_at] < '0' || m_bytes[m_at] > '9') {
                return value;
            }
            c = m_bytes[m_at++];
        }
    }

    std::size_t remaining() const { return m_bytes.size() - m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 2; // past the magic number
};

} // namespace

// The third byte must be white space or #, so "P10" is not taken as plain PBM.
bool looksLikePlainPbm(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] == '1' &&
           (isSpace(bytes[2]) || bytes[2] == '#');
}

Result<RasterImage> decodePlainPbm(std::span<const std::uint8_t> bytes) {
    if (!looksLikePlainPbm(bytes)) {
        return invalid("no P1 signature");
    }
    Scanner scanner(bytes);
    const int width = scanner.number();
    const int height = scanner.number();
    if (width <= 0 || height <= 0) {
        return invalid("the size is missing or zero");
    }
    // Each side is below 10^9, so the product and four times it fit in 64 bits.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    if (pixels * 4 > kMaxDecodedImageBytes) {
        return Error{EFBIG, "The PBM image is too large: " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels."};
    }
    // Every pixel takes a character, so a file too short is refused before allocating.
    if (pixels > scanner.remaining()) {
        return invalid("the pixels are cut short");
    }
    RasterImage image;
    image.width = width;
    image.height = height;
    image.format = RasterImage::Format::Rgba32;
    image.stride = std::size_t(width) * 4;
    image.bytes.resize(image.stride * height);
    for (std::size_t at = 0; at < image.bytes.size(); at += 4) {
        // Each character is one pixel, so "0110" without spaces gives four pixels.
        const std::uint8_t c = scanner.next();
        if (c != '0' && c != '1') {
            return invalid(c == 0 ? "the pixels are cut short" : "a pixel is neither 0 nor 1");
        }
        const std::uint8_t level = c == '1' ? 0 : 255;
        image.bytes[at] = image.bytes[at + 1] = image.bytes[at + 2] = level;
        image.bytes[at + 3] = 255;
    }
    return image;
}

} // namespace lumetra
