/*
 * Finds a keyword in a byte range by one of three comparisons: exact, folded through a caller's
 * byte-to-upper map, or folded per character for non-ASCII UTF-8 keywords, where each byte offset
 * allows the bytes of the character's case forms. The constructor chooses the comparison and then
 * two probe offsets whose allowed bytes are rarest. find filters start positions on those two
 * offsets, sixteen at a time with SSE2 when neither probe allows more than four bytes. matchesAt
 * then confirms each candidate. Empty keywords and keywords holding a NUL byte never match.
 */
#include "core/search/bodypattern.h"

#include "core/search/lettercase.h"
#include "core/text/unicode.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumetra {

namespace {

// How often a byte turns up in files, roughly: text letters, blanks, zeros and 0xFF often,
// capitals, digits and punctuation less, other bytes rarely. The rarest bytes of a keyword are
// the ones checked first.
int commonness(unsigned char byte) {
    switch (byte) {
    case ' ':
    case 0x00:
        return 100;
    case 'e':
    case 't':
    case 'a':
    case 'o':
    case 'i':
    case 'n':
    case 's':
    case 'r':
    case '\n':
    case 0xFF:
        return 70;
    default:
        break;
    }
    // Lowercase letters not listed above, such as 'q', score 45.
    if (byte >= 'a' && byte <= 'z')
        return 45;
    if (byte >= '0' && byte <= '9')
        return 25;
    if (byte >= 'A' && byte <= 'Z')
        return 20;
    // Other printable ASCII such as '#' scores 15. Bytes like 0x80 or control characters not
    // listed above score 5.
    if (byte >= 0x21 && byte < 0x7F)
        return 15;
    return 5;
}

std::string utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The character at the start of valid UTF-8 and its length in bytes.
std::pair<char32_t, std::size_t> firstCharacter(std::string_view utf8) {
    // Continuation bytes are read without checking them or the length. The only caller,
    // makeUtf8Folded, runs only on keywords that passed isValidUtf8.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    if (lead < 0xE0)
        return {char32_t(lead & 0x1F) << 6 | (byte(1) & 0x3F), 2};
    if (lead < 0xF0)
        return {char32_t(lead & 0x0F) << 12 | char32_t(byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
    return {char32_t(lead & 0x07) << 18 | char32_t(byte(1) & 0x3F) << 12 |
                char32_t(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F),
            4};
}

bool hasNonAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

BodyPattern::BodyPattern(std::string_view keyword, bool caseSensitive, const ByteMap& upper)
    : m_size(keyword.size()) {
    // The keyword stays Never, so find returns null without scanning. No probes are chosen.
    if (keyword.empty() || keyword.find('\0') != std::string_view::npos) {
        m_comparison = Comparison::Never;
        return;
    }
    if (caseSensitive) {
        m_comparison = Comparison::Exact;
        m_bytes = keyword;
    } else if (hasNonAscii(keyword) && isValidUtf8(keyword)) {
        m_comparison = Comparison::Utf8Folded;
        makeUtf8Folded(keyword);
    } else {
        m_comparison = Comparison::CodePageFolded;
        m_upper = upper;
        // Keyword bytes are stored already mapped, so matchesAt maps only the text. With a map
        // sending 'a' to 'A', "ab" is stored as "AB".
        for (const char c : keyword)
            m_bytes += static_cast<char>(upper[static_cast<unsigned char>(c)]);
    }
    // This needs m_bytes or m_allowed filled first, because allowedAt reads them.
    chooseProbes();
}

void BodyPattern::makeUtf8Folded(std::string_view keyword) {
    // There is one byte set per keyword byte, and matchesAt tests each text byte against the set
    // at its offset.
    m_allowed.resize(keyword.size());
    for (std::size_t offset = 0; offset < keyword.size();) {
        const auto [character, length] = firstCharacter(keyword.substr(offset));
        // The keyword's own bytes come first, so each character has at least one form.
        std::vector<std::string> forms = {std::string(keyword.substr(offset, length))};
        const char32_t upper = upperCaseLetter(character);
        const char32_t lower = lowerCaseLetter(character);
        // Upper, lower and each of them mapped back the other way are tried, so forms reached only
        // through a round trip are allowed too. Duplicates are dropped.
        for (const char32_t form : {upper, lower, upperCaseLetter(lower), lowerCaseLetter(upper)}) {
            // Forms of another length (ı and I, ſ and S) would make occurrences of
            // different lengths; they are left out.
            std::string bytes = utf8Of(form);
            if (bytes.size() == length &&
                std::find(forms.begin(), forms.end(), bytes) == forms.end())
                forms.push_back(std::move(bytes));
        }
        for (const std::string& form : forms) {
            for (std::size_t i = 0; i < length; ++i)
                m_allowed[offset + i].add(static_cast<unsigned char>(form[i]));
        }
        // A one-byte character is fully checked by its byte set, so only multi-byte characters
        // with several forms are recorded. Byte sets alone would accept a mix of bytes from
        // different forms.
        if (forms.size() > 1 && length > 1)
            m_letters.push_back({offset, std::move(forms)});
        offset += length;
    }
}

BodyPattern::ByteSet BodyPattern::allowedAt(std::size_t offset) const {
    if (m_comparison == Comparison::Utf8Folded)
        return m_allowed[offset];
    // For CodePageFolded, the set holds every byte the map sends to the stored byte. If the map
    // takes both 'a' and 'A' to 'A', an offset holding 'A' allows both.
    ByteSet set;
    const auto wanted = static_cast<unsigned char>(m_bytes[offset]);
    if (m_comparison == Comparison::Exact) {
        set.add(wanted);
        return set;
    }
    for (int byte = 0; byte < 256; ++byte) {
        if (m_upper[byte] == wanted)
            set.add(static_cast<unsigned char>(byte));
    }
    return set;
}

void BodyPattern::chooseProbes() {
    std::vector<Probe> probes(m_size);
    std::vector<int> costs(m_size);
    for (std::size_t offset = 0; offset < m_size; ++offset) {
        const ByteSet set = allowedAt(offset);
        probes[offset].offset = offset;
        for (int byte = 0; byte < 256; ++byte) {
            if (set.contains(static_cast<unsigned char>(byte))) {
                probes[offset].bytes.push_back(static_cast<unsigned char>(byte));
                // The cost is the sum of commonness over the allowed bytes, so wider folded
                // offsets cost more. 'q' alone costs 45, while 'q' or 'Q' costs 45 + 20 = 65.
                costs[offset] += commonness(static_cast<unsigned char>(byte));
            }
        }
    }
    // The rarest offset, then the rarest other one (the same when there is no other).
    const auto rarest = [&](std::size_t skip) {
        // The start value avoids skip, so with two or more offsets the result never equals skip.
        // Ties keep the lowest offset other than skip.
        std::size_t best = skip == 0 && m_size > 1 ? 1 : 0;
        for (std::size_t offset = 0; offset < m_size; ++offset) {
            if (offset != skip && costs[offset] < costs[best])
                best = offset;
        }
        return best;
    };
    // m_size is not a real offset, so the first probe is chosen from all of them.
    m_first = probes[rarest(m_size)];
    m_second = m_size > 1 ? probes[rarest(m_first.offset)] : m_first;
}

bool BodyPattern::matchesAt(const unsigned char* at) const {
    // The caller must make m_size bytes readable at at. find does this by never passing a start
    // after end - m_size.
    switch (m_comparison) {
    case Comparison::Exact:
        return std::memcmp(at, m_bytes.data(), m_size) == 0;
    case Comparison::CodePageFolded:
        for (std::size_t i = 0; i < m_size; ++i) {
            // Only text bytes go through the map, because the keyword was mapped at construction.
            if (m_upper[at[i]] != static_cast<unsigned char>(m_bytes[i]))
                return false;
        }
        return true;
    case Comparison::Utf8Folded:
        for (std::size_t i = 0; i < m_size; ++i) {
            if (!m_allowed[i].contains(at[i]))
                return false;
        }
        // After every byte has passed its set, each recorded multi-byte letter must also equal one
        // whole form at its offset. This refuses the second byte of one form followed by the third
        // byte of another.
        return std::all_of(m_letters.begin(), m_letters.end(), [at](const Letter& letter) {
            return std::any_of(
                letter.forms.begin(), letter.forms.end(), [&](const std::string& form) {
                    return std::memcmp(at + letter.offset, form.data(), form.size()) == 0;
                });
        });
    // Never falls through and returns false.
    case Comparison::Never:
        break;
    }
    return false;
}

const unsigned char* BodyPattern::findScalar(const unsigned char* begin,
                                             const unsigned char* last) const {
    // last is the final start and is inclusive. Each start is screened on the first probe's byte
    // before the full comparison.
    for (const unsigned char* at = begin; at <= last; ++at) {
        if (std::find(m_first.bytes.begin(), m_first.bytes.end(), at[m_first.offset]) !=
                m_first.bytes.end() &&
            matchesAt(at))
            return at;
    }
    return nullptr;
}

#if defined(__SSE2__)
// Sixteen starting positions at a time: the bytes at both probe offsets are compared with the
// bytes allowed there (Width of them at most), and only where both fit is the keyword compared.
template <int Width>
const unsigned char* BodyPattern::findVector(const unsigned char* begin,
                                             const unsigned char* last) const {
    __m128i first[Width];
    __m128i second[Width];
    for (int i = 0; i < Width; ++i) {
        // Probes with fewer than Width bytes repeat their last byte in the spare slots, which only
        // repeats a comparison. With Width 3 and bytes {'A', 'a'}, the slots hold 'A', 'a', 'a'.
        const std::size_t a = std::min<std::size_t>(i, m_first.bytes.size() - 1);
        const std::size_t b = std::min<std::size_t>(i, m_second.bytes.size() - 1);
        first[i] = _mm_set1_epi8(static_cast<char>(m_first.bytes[a]));
        second[i] = _mm_set1_epi8(static_cast<char>(m_second.bytes[b]));
    }
    const unsigned char* at = begin;
    // A block needs sixteen starts up to last. The loads then stay in range, because at + offset +
    // 15 <= last + m_size - 1 = end - 1.
    for (; last - at >= 15; at += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m_first.offset));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m_second.offset));
        __m128i fits = _mm_cmpeq_epi8(x, first[0]);
        __m128i fitsToo = _mm_cmpeq_epi8(y, second[0]);
        for (int i = 1; i < Width; ++i) {
            fits = _mm_or_si128(fits, _mm_cmpeq_epi8(x, first[i]));
            fitsToo = _mm_or_si128(fitsToo, _mm_cmpeq_epi8(y, second[i]));
        }
        // Bit i means start at + i fits both probes. Clearing the lowest bit each time tries
        // candidates from the lowest address up, so the first match returned is the earliest in
        // the range.
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fits, fitsToo)));
             mask != 0; mask &= mask - 1) {
            const unsigned char* candidate = at + __builtin_ctz(mask);
            if (matchesAt(candidate))
                return candidate;
        }
    }
    // Fewer than sixteen starts remain, and the scalar loop checks them.
    return at <= last ? findScalar(at, last) : nullptr;
}
#endif

const unsigned char* BodyPattern::find(const unsigned char* begin, const unsigned char* end) const {
    // A range shorter than the keyword has no start position.
    if (m_comparison == Comparison::Never || end - begin < static_cast<std::ptrdiff_t>(m_size))
        return nullptr;
    // last is the final start where the whole keyword still fits. A 10-byte range and a 3-byte
    // keyword give starts 0 to 7.
    const unsigned char* last = end - m_size;
#if defined(__SSE2__)
    // The vector path takes probes of up to four allowed bytes each. Wider folded sets go to the
    // scalar loop.
    switch (std::max(m_first.bytes.size(), m_second.bytes.size())) {
    case 1:
        return findVector<1>(begin, last);
    case 2:
        return findVector<2>(begin, last);
    case 3:
        return findVector<3>(begin, last);
    case 4:
        return findVector<4>(begin, last);
    default:
        break;
    }
#endif
    return findScalar(begin, last);
}

} // namespace lumetra
