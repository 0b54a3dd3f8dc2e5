#pragma once

#include <cstdint>
#include <span>

namespace MyPSD {

class PsdFile;

// Decodes PackBits runs from the file into out until it is full or the file ends; a run
// longer than the space left is cut short. Returns how many bytes were written.
std::size_t DecodePackBits(PsdFile& file, std::span<std::uint8_t> out);

} // namespace MyPSD
