#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace lumetra {

// Executables beyond this are refused: no real one comes near it, and the report holds the
// whole file in memory.
inline constexpr std::uint64_t MaxImageFileSize = std::uint64_t{1} << 30;

// The whole regular file at path, read rather than mapped: a file another program shortens
// while it is read ends in nullopt, never in a SIGBUS. nullopt too for a missing file, a
// folder, anything not a regular file, an empty file and one above MaxImageFileSize.
std::optional<std::vector<std::uint8_t>> ReadImageFile(const std::filesystem::path& path);

} // namespace lumetra
