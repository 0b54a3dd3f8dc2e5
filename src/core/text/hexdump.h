#pragma once

#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Writes the "HEX mode" dump of source to target: every byte as two upper-case hex digits and
// a blank, 16 bytes to a line, every line (the short last one too) ended by CR LF; no offsets
// and no header, so an empty file gives an empty dump. The source is streamed, so its size
// does not matter, and the target is replaced in one step: on any failure an existing target
// is left as it was and nothing is written. Target may be the source itself.
Status writeHexDump(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace lumetra
