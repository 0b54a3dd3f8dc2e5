#include "core/exe/peimage.h"

#include "core/bytes/littleendian.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace lumetra {

namespace {

constexpr std::uint16_t DosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t NtSignature = 0x00004550; // "PE\0\0"

} // namespace

std::optional<std::uint16_t> readU16(ByteView bytes, std::uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::optional<std::uint32_t> readU32(ByteView bytes, std::uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::optional<std::uint64_t> readU64(ByteView bytes, std::uint64_t at) {
    if (!fits(bytes, at, 8)) {
        return std::nullopt;
    }
    return le64(bytes, at);
}

bool IsPeImage(ByteView view) {
    const auto magic = readU16(view, 0);
    const auto nt = readU32(view, pe::NtOffsetField);
    return magic == DosMagic && nt && readU32(view, *nt) == NtSignature;
}

std::uint64_t NtHeadersOffset(ByteView view) {
    return readU32(view, pe::NtOffsetField).value_or(0);
}

bool IsPe32Plus(ByteView view) {
    return readU16(view, NtHeadersOffset(view) + pe::OptionalHeaderAt) == pe::Pe32PlusMagic;
}

std::uint64_t DataDirectoryOffset(ByteView view) {
    return NtHeadersOffset(view) + pe::OptionalHeaderAt +
           (IsPe32Plus(view) ? pe::DataDirectoryAt64 : pe::DataDirectoryAt);
}

PeImage::PeImage(ByteView view) : m_view(view), m_isPe(IsPeImage(view)) {
    if (!m_isPe) {
        return;
    }
    const std::uint64_t nt = NtHeadersOffset(view);
    const std::uint64_t fileHeader = nt + pe::FileHeaderAt;
    const auto count = readU16(view, fileHeader + 2);
    const auto optionalSize = readU16(view, fileHeader + 16);
    if (!count || !optionalSize) {
        return;
    }
    const std::uint64_t table = nt + pe::OptionalHeaderAt + *optionalSize;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t header = table + i * pe::SectionHeaderSize;
        if (header > view.size() || view.size() - header < pe::SectionHeaderSize) {
            break;
        }
        m_sections.push_back({*readU32(view, header + 12), *readU32(view, header + 16),
                              *readU32(view, header + 20)});
    }
    indexSections();
}

// Splits the RVA space at every section start and end and gives each piece the first section
// covering it, so a look-up is one binary search however many sections overlap: a table of
// 65535 sections must not cost 65535 steps for every thunk of the import table.
void PeImage::indexSections() {
    struct Range {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint32_t section;
    };
    std::vector<Range> ranges;
    std::vector<std::uint64_t> points;
    for (std::uint32_t i = 0; i < m_sections.size(); ++i) {
        const Section& section = m_sections[i];
        if (section.rawSize == 0) {
            continue;
        }
        const std::uint64_t begin = section.virtualAddress;
        const std::uint64_t end = begin + section.rawSize;
        ranges.push_back({begin, end, i});
        points.push_back(begin);
        points.push_back(end);
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // Open ranges by section index, lowest first; ended ones leave when they reach the top.
    using Open = std::pair<std::uint32_t, std::uint64_t>; // section, end
    std::priority_queue<Open, std::vector<Open>, std::greater<Open>> open;
    std::size_t next = 0;
    for (const std::uint64_t point : points) {
        for (; next < ranges.size() && ranges[next].begin <= point; ++next) {
            open.push({ranges[next].section, ranges[next].end});
        }
        while (!open.empty() && open.top().second <= point) {
            open.pop();
        }
        const std::uint32_t owner = open.empty() ? NoSection : open.top().first;
        if (m_pieces.empty() || m_pieces.back().section != owner) {
            m_pieces.push_back({point, owner});
        }
    }
}

RvaPlace PeImage::Locate(std::uint32_t rva) const {
    auto piece = std::upper_bound(
        m_pieces.begin(), m_pieces.end(), std::uint64_t{rva},
        [](std::uint64_t value, const Piece& candidate) { return value < candidate.start; });
    if (piece == m_pieces.begin()) {
        return {};
    }
    --piece;
    if (piece->section == NoSection) {
        return {};
    }
    const Section& section = m_sections[piece->section];
    const std::uint64_t place = std::uint64_t{section.rawPointer} + (rva - section.virtualAddress);
    if (place >= m_view.size()) {
        return {{}, true};
    }
    // The raw range holds rva, so place lies before the end of the raw data.
    const std::uint64_t end =
        std::min<std::uint64_t>(std::uint64_t{section.rawPointer} + section.rawSize, m_view.size());
    return {m_view.subspan(place, end - place), false};
}

ByteView PeImage::DirectoryData(int n) const {
    if (!m_isPe || n < 0 || n >= pe::DataDirectoryCount) {
        return {};
    }
    const auto rva =
        readU32(m_view, DataDirectoryOffset(m_view) + 8 * static_cast<std::uint64_t>(n));
    if (!rva || *rva == 0) {
        return {};
    }
    return RvaToPointer(*rva);
}

} // namespace lumetra
