#pragma once

#include "core/archive/archiveentry.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Gives the entries whose data is compressed together as one block (a solid 7-Zip block, a CAB
// folder) their share of the block's packed size, in proportion to their unpacked sizes, so
// that each shows the block's ratio and the shares add up to packed exactly. An entry without
// an unpacked size counts as empty.
void sharePackedSize(std::span<ArchiveEntry* const> members, std::uint64_t packed);

} // namespace lumetra
