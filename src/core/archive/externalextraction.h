#pragma once

#include "core/archive/archivetype.h"
#include "core/archive/extractionsession.h"

#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

namespace lumetra {

// Extracts through an external tool the selected entries, or only those of the paths in `only`
// when it is not empty (the encrypted entries libarchive cannot decrypt): 7z for 7-Zip archives,
// unar for the others. The tool writes into a fresh private folder inside the target, where
// nothing is reached through a link it made: each file is opened beneath that folder, checked
// against the listing's size and CRC-32 and only then moved to its place, with the session's
// refusals and overwrite decisions. unar is given no link entries. Encrypted entries ask for the
// password (7z reads it on its standard input, unar at its terminal prompt), again when they
// come out wrong.
// Entries in `handled` (dealt with already) are left out.
void extractExternally(ExtractionSession& session, const std::filesystem::path& archive,
                       ArchiveType type, const std::vector<std::string>& only = {},
                       const std::unordered_set<std::string>& handled = {});

} // namespace lumetra
