#pragma once

#include "loaders/loadedimage.h"

#include <QString>
#include <cstdint>
#include <span>

// Windows bitmaps. Uncompressed and bit-field ones are decoded by our own decoder, which widens
// 16-bit channels fully and reads every header version; run-length and other compressed ones
// by Qt's plugin.
namespace BitmapReader {

// The bitmap in `bytes`, the content of the file at `path`.
LoadedImage read(const QString& path, std::span<const std::uint8_t> bytes);

// Reads the file, and reports the depth its headers state.
LoadedImage read(const QString& path);

} // namespace BitmapReader
