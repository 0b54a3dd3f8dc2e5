#pragma once

#include "core/archive/extractionsession.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumetra {

// Extracts through unar the selected entries, or only those of the paths in `only` when it is
// not empty (the encrypted entries libarchive cannot decrypt). unar writes into a fresh private
// folder inside the target; each file is checked against lsar's size and CRC-32 and only then
// moved to its place, with the session's refusals and overwrite decisions. Encrypted entries
// that come out wrong ask for the password again.
void extractWithUnar(ExtractionSession& session, const std::filesystem::path& archive,
                     const std::vector<std::string>& only = {});

} // namespace lumetra
