#include "core/decoders/faxtiff.h"

#include "core/decoders/decodelimits.h"
#include "core/decoders/tifflayout.h"
#include "core/decoders/tiffrgba.h"
#include "core/decoders/tiffsamples.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace lumetra {

namespace {

// libtiff may allocate a whole strip of RGBA samples at once, twice that for 16-bit ones.
constexpr std::uint64_t kMaxAllocation = 2 * kMaxDecodedImageBytes;

bool isBilevelInStrips(const TiffLayout& layout) {
    return !layout.tiled && layout.bitsPerSample == 1 && layout.samplesPerPixel == 1 &&
           layout.depth == 1 &&
           (layout.photometric == PHOTOMETRIC_MINISWHITE ||
            layout.photometric == PHOTOMETRIC_MINISBLACK);
}

Result<FaxPage> readBilevel(TIFF* tif, const TiffLayout& layout, const TiffMessages& messages) {
    FaxPage page;
    page.width = static_cast<int>(layout.width);
    page.height = static_cast<int>(layout.height);
    page.stride = (std::size_t{layout.width} + 31) / 32 * 4;
    page.bytes.assign(page.stride * layout.height, 0);

    const tmsize_t scanline = TIFFScanlineSize(tif);
    std::uint32_t rowsPerStrip = layout.height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, layout.height);
    const std::size_t rowBytes = (std::size_t{layout.width} + 7) / 8;
    if (scanline <= 0 || static_cast<std::size_t>(scanline) < rowBytes)
        return Error{EINVAL, messages.explain("Cannot read the page")};
    // Where a strip cannot be decoded to its end the rest stays untouched: white.
    const bool blackIsZero = layout.photometric == PHOTOMETRIC_MINISBLACK;
    const std::uint8_t white = blackIsZero ? 0xFF : 0x00;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(scanline) * rowsPerStrip);
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    bool anyDecoded = false;
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::uint64_t firstRow = std::uint64_t{s} * rowsPerStrip;
        if (firstRow >= layout.height)
            break;
        const auto rows = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(rowsPerStrip, layout.height - firstRow));
        const std::size_t size = static_cast<std::size_t>(scanline) * rows;
        std::fill(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(size), white);
        const tmsize_t read =
            TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(size));
        // A CCITT strip cut short returns an error after decoding the rows it holds.
        const bool touched =
            read > 0 ||
            std::any_of(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(size),
                        [white](std::uint8_t b) { return b != white; });
        anyDecoded = anyDecoded || touched;
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::uint8_t* target = page.bytes.data() + (firstRow + row) * page.stride;
            const std::uint8_t* source =
                strip.data() + std::size_t{row} * static_cast<std::size_t>(scanline);
            if (blackIsZero) {
                for (std::size_t i = 0; i < rowBytes; ++i)
                    target[i] = static_cast<std::uint8_t>(~source[i]);
            } else {
                std::memcpy(target, source, rowBytes);
            }
            // Bits past the width stay clear, whatever the strip held there.
            if (const unsigned spare = layout.width % 8; spare != 0)
                target[rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> spare);
        }
    }
    if (!anyDecoded)
        return Error{EINVAL, messages.explain("Cannot decode the page")};
    return page;
}

Result<FaxPage> readOther(TIFF* tif, const TiffLayout& layout, const TiffMessages& messages) {
    Result<RasterImage> raster = readsTiffSamples(layout)
                                     ? readTiffSamples(tif, layout, kMaxAllocation, messages)
                                     : readTiffRgba(tif, messages);
    if (!raster)
        return raster.error();
    return faxPageFromRgba(std::move(raster.value()));
}

class TiffFax : public FaxDocument::Source {
public:
    TiffFax(std::unique_ptr<TiffMessages> messages, TiffHandle tif)
        : m_messages(std::move(messages)), m_tif(std::move(tif)) {
        const tdir_t directories = TIFFNumberOfDirectories(m_tif.get());
        m_pageCount = directories > INT_MAX ? INT_MAX : static_cast<int>(directories);
    }

    int pageCount() const override { return m_pageCount; }

    Result<FaxPage> page(int index) override {
        if (index < 0 || index >= m_pageCount)
            return Error{ERANGE, "The file has no page " + std::to_string(index + 1) + "."};
        m_messages->lastError.clear();
        m_messages->lastWarning.clear();
        TIFF* tif = m_tif.get();
        if (TIFFCurrentDirectory(tif) != static_cast<tdir_t>(index) &&
            !TIFFSetDirectory(tif, static_cast<tdir_t>(index)))
            return Error{EINVAL,
                         m_messages->explain("Cannot read page " + std::to_string(index + 1))};
        return readTiffFaxPage(tif, *m_messages);
    }

private:
    std::unique_ptr<TiffMessages> m_messages; // outlives the handle, at a fixed address
    TiffHandle m_tif;
    int m_pageCount = 0;
};

} // namespace

void readTiffFaxResolution(TIFF* tif, FaxPage& page) {
    std::uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Without a unit the values still give the pixels' shape; taken as inches.
    const double perInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1;
    const auto dpi = [perInch](float value) {
        const double result = value * perInch;
        return std::isfinite(result) && result > 0 && result < 1e6 ? result : 0.0;
    };
    float x = 0;
    float y = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x))
        page.xdpi = dpi(x);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
        page.ydpi = dpi(y);
}

Result<FaxPage> readTiffFaxPage(TIFF* tif, const TiffMessages& messages) {
    const TiffLayout layout = readTiffLayout(tif);
    if (layout.width == 0 || layout.height == 0)
        return Error{EINVAL, messages.explain("The page has no pixels")};
    // Held to the picture viewer's limit also for bilevel pages: the view may need them in
    // colour.
    if (std::uint64_t{layout.width} * layout.height > kMaxDecodedImageBytes / 4)
        return Error{EFBIG, "The page of " + std::to_string(layout.width) + " x " +
                                std::to_string(layout.height) +
                                " pixels is too large to be shown."};
    try {
        Result<FaxPage> page = isBilevelInStrips(layout) ? readBilevel(tif, layout, messages)
                                                         : readOther(tif, layout, messages);
        if (page)
            readTiffFaxResolution(tif, page.value());
        return page;
    } catch (const std::bad_alloc&) {
        return Error{ENOMEM, "Not enough memory for the page."};
    }
}

Result<std::unique_ptr<FaxDocument::Source>> openTiffFax(const std::filesystem::path& path) {
    auto messages = std::make_unique<TiffMessages>();
    Result<TiffHandle> opened = openTiffFile(path, *messages, kMaxAllocation);
    if (!opened)
        return opened.error();
    auto source = std::make_unique<TiffFax>(std::move(messages), std::move(opened).value());
    if (source->pageCount() == 0)
        return Error{EINVAL, "The TIFF file has no pages."};
    return std::unique_ptr<FaxDocument::Source>(std::move(source));
}

} // namespace lumetra
