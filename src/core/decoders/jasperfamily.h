#pragma once

#include <cstdint>
#include <span>

namespace lumetra {

// The pictures the JPEG 2000 family of file types may hold. Files of that family are told
// apart by their content, not their extension, so a .jp2 that is really a PNM still shows.
enum class JasperContent { Unknown, Jpeg2000, Pgx, Pnm, SunRaster, Bmp, Jpeg };

JasperContent sniffJasperContent(std::span<const std::uint8_t> bytes);

} // namespace lumetra
