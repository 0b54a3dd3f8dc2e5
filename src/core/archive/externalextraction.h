#pragma once

#include "core/archive/archivetype.h"
#include "core/archive/extractionsession.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumetra {

// Extracts through an external tool the selected entries, or only those of the paths in `only`
// when it is not empty (the encrypted entries libarchive cannot decrypt): 7z for 7-Zip archives,
// unar for the others. The tool writes into a fresh private folder inside the target; each file
// is checked against the listing's size and CRC-32 and only then moved to its place, with the
// session's refusals and overwrite decisions. Encrypted 7-Zip entries that come out wrong ask for
// the password again; encrypted entries of other types fail, as unar would need the password in
// its arguments.
void extractExternally(ExtractionSession& session, const std::filesystem::path& archive,
                       ArchiveType type, const std::vector<std::string>& only = {});

} // namespace lumetra
