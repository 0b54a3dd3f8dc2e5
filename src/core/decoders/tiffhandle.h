#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <tiffio.h>

namespace lumetra {

// libtiff's complaints about one handle, kept instead of printed. The handlers are set per
// handle, so other users of libtiff in the process keep theirs.
struct TiffMessages {
    std::string lastError;
    std::string lastWarning;

    // `message` + ": " + the last error (or warning) + "."; just `message` + "." without one.
    std::string explain(const std::string& message) const;
};

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens a regular file for reading, never mapped (a file cut short by another program while
// mapped would kill us with SIGBUS), refusing FIFOs and devices instead of waiting on them.
// `messages` must outlive the handle. No single allocation of libtiff may exceed
// `maxAllocation` bytes.
Result<TiffHandle> openTiffFile(const std::filesystem::path& path, TiffMessages& messages,
                                std::uint64_t maxAllocation);

// Opens bytes in memory for reading; they and `messages` must outlive the handle.
Result<TiffHandle> openTiffBytes(std::span<const std::uint8_t> bytes, TiffMessages& messages,
                                 std::uint64_t maxAllocation);

} // namespace lumetra
