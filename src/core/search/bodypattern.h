#pragma once

#include "core/search/codepageuppercase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// One keyword of the body test, made ready for a fast search of a block of a file's bytes.
//
// An occurrence never spans a zero byte: no pattern accepts one, and a keyword that holds one
// is never found. How bytes compare:
// - case-sensitive: the keyword's bytes exactly;
// - otherwise, a keyword that is valid UTF-8 with characters beyond ASCII: each of its letters
//   in either case as UTF-8 (of the same length), A-Z folded;
// - otherwise: bytes whose upper-casing by the code page equals the keyword's.
class BodyPattern {
public:
    BodyPattern(std::string_view keyword, bool caseSensitive, const ByteMap& upper);

    // The bytes an occurrence spans.
    std::size_t size() const { return m_size; }

    // The first occurrence that lies wholly in [begin, end), or nullptr.
    const unsigned char* find(const unsigned char* begin, const unsigned char* end) const;

private:
    enum class Comparison { Exact, CodePageFolded, Utf8Folded, Never };

    // The bytes allowed at one offset of an occurrence.
    struct ByteSet {
        std::array<std::uint64_t, 4> bits{};
        void add(unsigned char byte) { bits[byte >> 6] |= std::uint64_t(1) << (byte & 63); }
        bool contains(unsigned char byte) const { return bits[byte >> 6] >> (byte & 63) & 1; }
    };

    // A multi-byte UTF-8 letter of the keyword and its case forms of the same length.
    struct Letter {
        std::size_t offset;
        std::vector<std::string> forms;
    };

    // Offsets whose bytes are checked first, before a candidate is compared in full.
    struct Probe {
        std::size_t offset = 0;
        std::vector<unsigned char> bytes; // the bytes allowed there
    };

    void makeUtf8Folded(std::string_view keyword);
    ByteSet allowedAt(std::size_t offset) const;
    void chooseProbes();
    bool matchesAt(const unsigned char* at) const;
    const unsigned char* findScalar(const unsigned char* begin, const unsigned char* last) const;
    template <int Width>
    const unsigned char* findVector(const unsigned char* begin, const unsigned char* last) const;

    Comparison m_comparison;
    std::size_t m_size;
    std::string m_bytes;            // Exact: the keyword; CodePageFolded: upper-cased
    ByteMap m_upper{};              // CodePageFolded
    std::vector<ByteSet> m_allowed; // Utf8Folded: per offset
    std::vector<Letter> m_letters;  // Utf8Folded: letters with more than one form
    Probe m_first;
    Probe m_second;
};

} // namespace lumetra
