// Any bytes give a report without reading out of bounds, and the report stays in proportion to
// the input: every line past the fixed headers stands for bytes of its own in the file. The
// section index behind RVA look-ups answers as a plain scan of the section table does.

#include "core/exe/exereport.h"
#include "core/exe/peimage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lumetra::ByteView;
using lumetra::readU16;
using lumetra::readU32;

// The first section whose raw range holds rva, found the slow way.
ByteView scanSections(ByteView view, std::uint32_t rva) {
    const std::uint64_t nt = lumetra::NtHeadersOffset(view);
    const auto count = readU16(view, nt + 6);
    const auto optionalSize = readU16(view, nt + 20);
    if (!count || !optionalSize) {
        return {};
    }
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t header = nt + 24 + *optionalSize + 40 * i;
        const auto virtualAddress = readU32(view, header + 12);
        const auto rawSize = readU32(view, header + 16);
        const auto rawPointer = readU32(view, header + 20);
        if (!readU32(view, header + 36)) {
            return {};
        }
        if (rva < *virtualAddress || rva - *virtualAddress >= *rawSize) {
            continue;
        }
        const std::uint64_t place = std::uint64_t{*rawPointer} + (rva - *virtualAddress);
        const std::uint64_t end =
            std::min<std::uint64_t>(std::uint64_t{*rawPointer} + *rawSize, view.size());
        return place < end ? view.subspan(place, end - place) : ByteView();
    }
    return {};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView view(data, size);
    std::vector<std::string> lines;
    lumetra::writeExeReportOf(view, "fuzz", lines);
    if (lines.empty() || lines.size() > 64 + size) {
        std::abort();
    }
    std::size_t characters = 0;
    for (const std::string& line : lines) {
        characters += line.size();
    }
    // Names are capped, so no line is much longer than one name.
    if (characters > (lines.size() + 1) * (lumetra::MaxExeNameLength + 64)) {
        std::abort();
    }

    // Probe the look-up at section edges, the data directory and RVAs taken from the input.
    const lumetra::PeImage image(view);
    if (!image.isPe()) {
        return 0;
    }
    const auto check = [&](std::uint32_t rva) {
        const ByteView fast = image.RvaToPointer(rva);
        const ByteView slow = scanSections(view, rva);
        if (fast.data() != slow.data() || fast.size() != slow.size()) {
            std::abort();
        }
    };
    const std::uint64_t nt = lumetra::NtHeadersOffset(view);
    const std::uint64_t table = nt + 24 + readU16(view, nt + 20).value_or(0);
    for (std::uint64_t header = table; header + 40 <= size && header < table + 40 * 64;
         header += 40) {
        const std::uint32_t virtualAddress = *readU32(view, header + 12);
        const std::uint32_t rawSize = *readU32(view, header + 16);
        for (const std::uint32_t rva : {virtualAddress - 1, virtualAddress,
                                        virtualAddress + rawSize - 1, virtualAddress + rawSize}) {
            check(rva);
        }
    }
    const std::uint64_t directory = lumetra::DataDirectoryOffset(view);
    for (std::uint64_t entry = directory; entry < directory + 8 * 16; entry += 8) {
        check(readU32(view, entry).value_or(0));
    }
    for (std::size_t at = 0; at + 4 <= size && at < 4096; at += 64) {
        check(*readU32(view, at));
    }
    return 0;
}
