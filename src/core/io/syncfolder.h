#pragma once

#include <filesystem>

namespace lumetra {

// Makes the entries just made or renamed in folder durable (an empty path is the working
// folder). Best effort: a failure here does not undo what was done to the entries.
void syncFolder(const std::filesystem::path& folder);

} // namespace lumetra
