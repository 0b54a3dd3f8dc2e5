#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace lumetra {

// A whole file mapped read-only. The file stays open while it is mapped.
struct ImageMapping {
    int fd = -1;
    const std::uint8_t* view = nullptr;
    std::size_t size = 0;
};

// Maps the regular file at path; fails for a missing file, a folder, anything not a regular
// file and an empty file (nothing to map). On failure mapping is left empty.
bool MapImageFile(const std::filesystem::path& path, ImageMapping& mapping);

// Unmaps and closes; an empty mapping is left as it is.
void UnmapImageFile(ImageMapping& mapping);

} // namespace lumetra
