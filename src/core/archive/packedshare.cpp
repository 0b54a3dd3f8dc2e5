#include "core/archive/packedshare.h"

namespace lumetra {

void sharePackedSize(std::span<ArchiveEntry* const> members, std::uint64_t packed) {
    if (members.empty()) {
        return;
    }
    __extension__ using Wide = unsigned __int128;
    Wide total = 0;
    for (const ArchiveEntry* entry : members) {
        total += entry->unpackedSize.value_or(0);
    }
    if (total == 0) {
        // Nothing to weigh by: the first entry carries the block.
        for (ArchiveEntry* entry : members) {
            entry->packedSize = entry == members.front() ? packed : 0;
        }
        return;
    }
    // Totals past 64 bits (sizes a hostile listing claims) are scaled down, so that the
    // products below fit.
    int shift = 0;
    while ((total >> shift) > ~std::uint64_t{0}) {
        ++shift;
    }
    // Each share is the difference of rounded-down running totals, so none is lost to rounding.
    Wide running = 0;
    std::uint64_t given = 0;
    for (ArchiveEntry* entry : members) {
        running += entry->unpackedSize.value_or(0);
        const auto upTo =
            static_cast<std::uint64_t>(Wide{packed} * (running >> shift) / (total >> shift));
        entry->packedSize = upTo - given;
        given = upTo;
    }
}

} // namespace lumetra
