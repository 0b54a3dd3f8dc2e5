#pragma once

#include "core/archive/archiveentry.h"
#include "core/archive/bytesource.h"

#include <functional>

namespace lumetra {

// Lists a Microsoft cabinet from its header, folder and file records. A cabinet compresses
// each folder as one stream and keeps no per-file packed size or CRC: the packed size of a
// folder (the sum of its data blocks) is shared out among its files (sharePackedSize), and the
// CRC stays empty. Damage ends the listing with listing.error saying so; the entries reach
// onEntry (when set) once the folders are known.
void readCabDirectory(const ByteSource& source, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry);

} // namespace lumetra
