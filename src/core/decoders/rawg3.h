#pragma once

#include "core/decoders/faxpage.h"
#include "core/result.h"

#include <cstdint>
#include <span>

namespace lumetra {

// Decodes a raw CCITT Group 3 page, as fax modems receive it and fax2tiff reads it, with
// libtiff's own decoder: the data is wrapped as a one-strip Group 3 TIFF in memory and read a
// row at a time until it ends, the row count being whatever the data holds. 1D or 2D coding,
// the bit order and whether rows start with EOL codes are not stated in such a file; each is
// tried and the reading with the fewest damaged rows wins. Damaged rows repeat the row above,
// as fax2tiff does; the end-of-page codes are not rows, and a run of 64 damaged rows ends the
// page (past its end libtiff reads on in empty rows).
//
// Rows are 1728 pixels, the width of every A4 and Letter fax. The resolution is 204 x 98 dpi
// (normal) unless the page has more rows than any normal-resolution page can hold (a B4 page
// at 98 lines per inch has about 1400), in which case it is 204 x 196 (fine).
//
// EINVAL when no reading gives a single row, or more damaged rows than sound ones.
Result<FaxPage> decodeRawG3(std::span<const std::uint8_t> bytes);

} // namespace lumetra
