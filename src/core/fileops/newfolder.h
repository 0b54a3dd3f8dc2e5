#pragma once

#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Creates the folder "New Folder" in folder, or "New Folder (2)", "(3)"... when the name is
// taken, also by an entry made meanwhile, and returns its path. Fails as mkdir() does.
Result<std::filesystem::path> createNewFolder(const std::filesystem::path& folder);

} // namespace lumetra
