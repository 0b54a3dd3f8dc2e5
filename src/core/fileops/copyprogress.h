#pragma once

#include <cstdint>
#include <functional>

namespace lumetra {

enum class CopyStep { Continue, Cancel };

// Told the bytes copied so far and the source's size after each piece of a copy; Cancel stops
// the copy, which then leaves nothing behind. An empty function is never called.
using CopyProgress = std::function<CopyStep(std::uint64_t done, std::uint64_t total)>;

} // namespace lumetra
