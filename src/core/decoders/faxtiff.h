#pragma once

#include "core/decoders/faxdocument.h"
#include "core/decoders/faxpage.h"
#include "core/decoders/tiffhandle.h"
#include "core/result.h"

#include <filesystem>
#include <memory>
#include <tiffio.h>

namespace lumetra {

// The pages of a TIFF file, read from the file as they are asked for.
Result<std::unique_ptr<FaxDocument::Source>> openTiffFax(const std::filesystem::path& path);

// The page `tif` is set to: black-and-white pages in strips as Bilevel, straight from libtiff's
// decoder (CCITT pages take a few milliseconds), everything else through the picture viewer's
// TIFF reading as Rgba32. Strips that cannot be decoded stay white; a page none of whose strips
// can be decoded is an error.
Result<FaxPage> readTiffFaxPage(TIFF* tif, const TiffMessages& messages);

// The TIFF resolution tags as dots per inch; 0 where absent.
void readTiffFaxResolution(TIFF* tif, FaxPage& page);

} // namespace lumetra
