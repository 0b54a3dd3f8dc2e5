#pragma once

#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Creates an empty file "NewTextDocument<n>.txt" in folder, with the smallest n from 1 whose
// name is free, and returns its path. A name taken meanwhile by someone else is never
// overwritten: the next n is tried. Fails as open() does, with "Cannot create file ...".
Result<std::filesystem::path> createNewTextDocument(const std::filesystem::path& folder);

} // namespace lumetra
