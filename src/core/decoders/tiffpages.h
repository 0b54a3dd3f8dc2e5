#pragma once

#include "core/result.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumetra {

// The name a page is saved under: folder + base name + "_page_" + (index + 1) + ".tif", e.g.
// scan_page_3.tif.
std::filesystem::path tiffPagePath(const std::filesystem::path& folder, const std::string& baseName,
                                   int index);

struct TiffPagesSaved {
    int pages = 0;                  // how many files were written, pages 1 to `pages`
    std::optional<Error> stoppedBy; // why the saving stopped early; empty when all were written
};

// Writes pages 0 to pageCount - 1 of the TIFF file `source` to tiffPagePath(folder, baseName, n),
// each as a one-page TIFF with the page's own tags (compression, bit depth, photometric
// interpretation, resolution, colour map, JPEG tables, ICC profile, descriptions) and its
// compressed strips or tiles copied byte for byte, in the source's byte order and TIFF or
// BigTIFF form. Nothing is decoded, so damaged compressed data is copied as it is. One large
// uncompressed strip may come out as several smaller ones (libtiff reads it so, which keeps the
// memory needed small). Tags libtiff does not know, sub-IFDs and the EXIF directory are not
// copied.
//
// Stops at the first page it cannot read or write and reports why. Error codes are errno values:
// the source's open error; EINVAL for a file that is not TIFF or a damaged page; ERANGE when the
// file has fewer pages; ENOTSUP for an old-style JPEG page (compression 6), whose data refers to
// places in the source file; EFBIG for a strip or tile over 1 GiB; ENAMETOOLONG for a name over
// NAME_MAX bytes or a path over PATH_MAX, never shortened; the write error for the target.
// Each page goes to a temporary file beside the target and is renamed over it when complete,
// so a failed page leaves no half-written file and an existing file of that name untouched.
TiffPagesSaved saveTiffPages(const std::filesystem::path& source, int pageCount,
                             const std::filesystem::path& folder, const std::string& baseName);

} // namespace lumetra
