#pragma once

#include "core/decoders/faxdocument.h"
#include "core/io/filedescriptor.h"
#include "core/result.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lumetra {

// The first four bytes of a DCX file, little-endian.
inline constexpr std::uint32_t kDcxMagic = 0x3ADE68B1;
// The page table holds at most this many offsets, ended early by a 0.
inline constexpr int kDcxMaxPages = 1023;

// The page offsets of a DCX file from its first bytes (magic and table, or as much of them as
// the file has). EINVAL without the magic or without any page.
Result<std::vector<std::uint32_t>> readDcxOffsets(std::span<const std::uint8_t> head);

// The pages of an open DCX file, each a PCX image decoded when asked for.
Result<std::unique_ptr<FaxDocument::Source>> openDcxFax(FileDescriptor file);

} // namespace lumetra
