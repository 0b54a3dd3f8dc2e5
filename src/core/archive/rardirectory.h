#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/bytesource.h"

#include <functional>

namespace lumetra {

// Lists a RAR archive (format 4 or 5, also behind a self-extracting stub) from its block
// headers, which carry each entry's packed size and CRC-32 beside what libarchive reports.
// Headers are checked against their checksums; a damaged or cut-short archive keeps the entries
// read before the damage, with listing.error saying so. Archives whose headers are encrypted
// give EncryptedNamesMessage. Entries reach onEntry (when set) as they are read.
void readRarDirectory(const ByteSource& source, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry);

} // namespace lumetra
