#include "core/decoders/tiffpages.h"

#include "core/decoders/decodelimits.h"
#include "core/io/fileerror.h"
#include "core/io/syncfolder.h"
#include "core/io/temporaryfile.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

namespace fs = std::filesystem;

// A strip or tile is copied through memory whole; a hostile header must not make that unbounded.
constexpr std::uint64_t maxStripBytes = kMaxDecodedImageBytes;

// libtiff's last error on one handle. The handlers are given per handle, so other users of
// libtiff in the process keep theirs.
struct TiffMessages {
    std::string lastError;
};

int keepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    static_cast<TiffMessages*>(user)->lastError = text;
    return 1;
}

int dropWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// libtiff owns the descriptor once the handle is open and closes it with the handle; a failed
// open leaves it to us.
TiffPtr openTiff(int fd, const fs::path& name, const char* mode, TiffMessages& messages) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        ::close(fd);
        messages.lastError = "Out of memory";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropWarning, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxStripBytes));
    TIFF* tif = TIFFFdOpenExt(fd, name.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        ::close(fd);
    }
    return TiffPtr(tif);
}

std::string withReason(const std::string& message, const TiffMessages& messages) {
    return messages.lastError.empty() ? message + "." : message + ": " + messages.lastError + ".";
}

std::string pageOf(const fs::path& source, int index) {
    return "page " + std::to_string(index + 1) + " of \"" + source.string() + "\"";
}

Error damagedPage(const fs::path& source, int index, const TiffMessages& messages) {
    return Error{EINVAL, withReason("Cannot read " + pageOf(source, index), messages)};
}

// libtiff writes with plain write(), so errno still tells why (a full disk, a quota).
Error writeError(const fs::path& target, int code, const TiffMessages& messages) {
    Error error = fileError("Cannot write file", target, code != 0 ? code : EIO);
    if (!messages.lastError.empty()) {
        error.message += " (" + messages.lastError + ")";
    }
    return error;
}

struct Source {
    TiffPtr tif;
    std::uint64_t size = 0;
};

Result<Source> openSource(const fs::path& path, TiffMessages& messages) {
    // Non-blocking only so that a named pipe is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return fileError("Cannot open file", path, errno);
    }
    struct stat info {};
    int code = 0;
    if (::fstat(fd, &info) != 0) {
        code = errno;
    } else if (!S_ISREG(info.st_mode)) {
        code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    }
    if (code != 0) {
        ::close(fd);
        return fileError("Cannot open file", path, code);
    }
    // Not mapped: a file cut short by someone else while mapped would kill us with SIGBUS.
    // Strip chopping stays on, so one huge uncompressed strip is copied in small pieces.
    TiffPtr tif = openTiff(fd, path, "rm", messages);
    if (!tif) {
        return Error{EINVAL,
                     withReason("Not a readable TIFF file \"" + path.string() + "\"", messages)};
    }
    return Source{std::move(tif), static_cast<std::uint64_t>(info.st_size)};
}

Status checkNameLength(const fs::path& target) {
    if (target.filename().native().size() > NAME_MAX || target.native().size() >= PATH_MAX) {
        return fileError("Cannot write file", target, ENAMETOOLONG);
    }
    return success();
}

Status readNextPage(TIFF* in, int index, const fs::path& source, TiffMessages& messages) {
    if (TIFFLastDirectory(in)) {
        return Error{ERANGE,
                     "\"" + source.string() + "\" has no page " + std::to_string(index + 1) + "."};
    }
    messages.lastError.clear();
    if (!TIFFReadDirectory(in)) {
        return damagedPage(source, index, messages);
    }
    return success();
}

// The tag copies below pass each tag's values with the types libtiff documents for it in
// TIFFGetField(3tiff) and TIFFSetField(3tiff); a tag the page lacks is skipped. A set that
// libtiff refuses means a value it read but will not write, so the page is refused too.
template <typename T> bool copyValue(TIFF* in, TIFF* out, std::uint32_t tag) {
    T value{};
    return !TIFFGetField(in, tag, &value) || TIFFSetField(out, tag, value);
}

template <typename T> bool copyPair(TIFF* in, TIFF* out, std::uint32_t tag) {
    T first{};
    T second{};
    return !TIFFGetField(in, tag, &first, &second) || TIFFSetField(out, tag, first, second);
}

// Colour map and transfer function: three tables (libtiff passes only one where the page has a
// single colour channel and ignores the rest).
bool copyTables(TIFF* in, TIFF* out, std::uint32_t tag) {
    const std::uint16_t* tables[3] = {};
    return !TIFFGetField(in, tag, &tables[0], &tables[1], &tables[2]) ||
           TIFFSetField(out, tag, tables[0], tables[1], tables[2]);
}

// Tags stored as a byte count and the bytes: ICC profile, XMP, Photoshop, IPTC, JPEG tables.
bool copyCounted(TIFF* in, TIFF* out, std::uint32_t tag) {
    std::uint32_t count = 0;
    const void* data = nullptr;
    return !TIFFGetField(in, tag, &count, &data) || count == 0 ||
           TIFFSetField(out, tag, count, data);
}

bool copyExtraSamples(TIFF* in, TIFF* out) {
    std::uint16_t count = 0;
    const std::uint16_t* kinds = nullptr;
    return !TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &count, &kinds) ||
           TIFFSetField(out, TIFFTAG_EXTRASAMPLES, count, kinds);
}

bool usesPredictor(std::uint16_t compression) {
    return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
           compression == COMPRESSION_DEFLATE || compression == COMPRESSION_LZMA ||
           compression == COMPRESSION_ZSTD;
}

bool isFax(std::uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW ||
           compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Codec tags share field numbers inside libtiff, so asking a page for another codec's tag reads
// the wrong field or logs an error; each is asked for only under its own compression.
bool copyCodecTags(TIFF* in, TIFF* out, std::uint16_t compression) {
    bool ok = true;
    if (usesPredictor(compression)) {
        ok = ok && copyValue<std::uint16_t>(in, out, TIFFTAG_PREDICTOR);
    }
    if (isFax(compression)) {
        ok = ok && copyValue<std::uint32_t>(in, out, TIFFTAG_BADFAXLINES) &&
             copyValue<std::uint16_t>(in, out, TIFFTAG_CLEANFAXDATA) &&
             copyValue<std::uint32_t>(in, out, TIFFTAG_CONSECUTIVEBADFAXLINES);
    }
    if (compression == COMPRESSION_CCITTFAX3) {
        ok = ok && copyValue<std::uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
    }
    if (compression == COMPRESSION_CCITTFAX4) {
        ok = ok && copyValue<std::uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    }
    if (compression == COMPRESSION_JPEG) {
        // JPEGCOLORMODE stays at its default, raw: the strips are copied as compressed, and
        // asking libtiff for RGB would make it describe them as something they are not.
        ok = ok && copyCounted(in, out, TIFFTAG_JPEGTABLES);
    }
    return ok;
}

bool copyTags(TIFF* in, TIFF* out, std::uint16_t compression) {
    // The layout first, in this order: the codec's tags exist only once the compression is set,
    // and extra samples are checked against the samples per pixel.
    std::uint32_t width = 0;
    std::uint32_t length = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    bool ok = TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width) &&
              TIFFSetField(out, TIFFTAG_IMAGELENGTH, length) &&
              TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bitsPerSample) &&
              TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel) &&
              TIFFSetField(out, TIFFTAG_COMPRESSION, compression) &&
              TIFFSetField(out, TIFFTAG_PLANARCONFIG, planar) &&
              copyValue<std::uint16_t>(in, out, TIFFTAG_PHOTOMETRIC) &&
              copyValue<std::uint16_t>(in, out, TIFFTAG_FILLORDER) &&
              copyValue<std::uint16_t>(in, out, TIFFTAG_SAMPLEFORMAT) &&
              copyValue<std::uint32_t>(in, out, TIFFTAG_IMAGEDEPTH) && copyExtraSamples(in, out);
    if (TIFFIsTiled(in)) {
        ok = ok && copyValue<std::uint32_t>(in, out, TIFFTAG_TILEWIDTH) &&
             copyValue<std::uint32_t>(in, out, TIFFTAG_TILELENGTH) &&
             copyValue<std::uint32_t>(in, out, TIFFTAG_TILEDEPTH);
    } else {
        // Always set, even when defaulted: libtiff may have cut one big uncompressed strip into
        // several, and the copy must be told the rows of the strips it is given.
        std::uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        ok = ok && TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    }
    ok = ok && copyCodecTags(in, out, compression);

    ok = ok && copyValue<float>(in, out, TIFFTAG_XRESOLUTION) &&
         copyValue<float>(in, out, TIFFTAG_YRESOLUTION) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_RESOLUTIONUNIT) &&
         copyValue<float>(in, out, TIFFTAG_XPOSITION) &&
         copyValue<float>(in, out, TIFFTAG_YPOSITION) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_ORIENTATION) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_THRESHHOLDING) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_MINSAMPLEVALUE) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_MAXSAMPLEVALUE) &&
         copyValue<double>(in, out, TIFFTAG_SMINSAMPLEVALUE) &&
         copyValue<double>(in, out, TIFFTAG_SMAXSAMPLEVALUE) &&
         copyValue<std::uint16_t>(in, out, TIFFTAG_INKSET) &&
         copyPair<std::uint16_t>(in, out, TIFFTAG_HALFTONEHINTS) &&
         copyTables(in, out, TIFFTAG_COLORMAP) && copyTables(in, out, TIFFTAG_TRANSFERFUNCTION) &&
         copyValue<const float*>(in, out, TIFFTAG_WHITEPOINT) &&
         copyValue<const float*>(in, out, TIFFTAG_PRIMARYCHROMATICITIES) &&
         copyValue<const float*>(in, out, TIFFTAG_REFERENCEBLACKWHITE) &&
         copyCounted(in, out, TIFFTAG_ICCPROFILE) && copyCounted(in, out, TIFFTAG_XMLPACKET) &&
         copyCounted(in, out, TIFFTAG_PHOTOSHOP) && copyCounted(in, out, TIFFTAG_RICHTIFFIPTC);

    std::uint16_t photometric = 0;
    if (TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_YCBCR) {
        ok = ok && copyPair<std::uint16_t>(in, out, TIFFTAG_YCBCRSUBSAMPLING) &&
             copyValue<std::uint16_t>(in, out, TIFFTAG_YCBCRPOSITIONING) &&
             copyValue<const float*>(in, out, TIFFTAG_YCBCRCOEFFICIENTS);
    }

    for (const std::uint32_t tag :
         {TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL,
          TIFFTAG_PAGENAME, TIFFTAG_SOFTWARE, TIFFTAG_DATETIME, TIFFTAG_ARTIST,
          TIFFTAG_HOSTCOMPUTER, TIFFTAG_TARGETPRINTER, TIFFTAG_COPYRIGHT}) {
        ok = ok && copyValue<const char*>(in, out, tag);
    }

    // One page of one now; a page marked as such keeps the mark.
    std::uint32_t subfileType = 0;
    if (TIFFGetField(in, TIFFTAG_SUBFILETYPE, &subfileType) && (subfileType & FILETYPE_PAGE)) {
        ok = ok && TIFFSetField(out, TIFFTAG_SUBFILETYPE, std::uint32_t{FILETYPE_PAGE});
    }
    return ok && TIFFSetField(out, TIFFTAG_PAGENUMBER, std::uint16_t{0}, std::uint16_t{1});
}

std::uint32_t stripCount(TIFF* tif) {
    return TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
}

// Copies the strips or tiles as they are stored, so nothing is decoded or compressed again.
Status copyData(TIFF* in, std::uint64_t sourceSize, TIFF* out, const fs::path& source, int index,
                const fs::path& target, TiffMessages& readMessages, TiffMessages& writeMessages) {
    const bool tiled = TIFFIsTiled(in);
    const std::uint32_t count = stripCount(in);
    if (stripCount(out) != count) {
        return Error{EINVAL, "Cannot read " + pageOf(source, index) + ": its " +
                                 std::to_string(count) + (tiled ? " tiles" : " strips") +
                                 " do not match its size."};
    }
    std::unique_ptr<std::uint8_t[]> buffer;
    std::uint64_t capacity = 0;
    for (std::uint32_t strip = 0; strip < count; ++strip) {
        int offsetError = 0;
        int sizeError = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(in, strip, &offsetError);
        const std::uint64_t size = TIFFGetStrileByteCountWithErr(in, strip, &sizeError);
        if (offsetError != 0 || sizeError != 0) {
            return damagedPage(source, index, readMessages);
        }
        if (size == 0) {
            continue; // a sparse file's empty block stays empty
        }
        const std::string what = (tiled ? "tile " : "strip ") + std::to_string(strip);
        if (size > maxStripBytes) {
            return Error{EFBIG, "Cannot read " + pageOf(source, index) + ": its " + what + " of " +
                                    std::to_string(size) + " bytes is larger than 1 GiB."};
        }
        if (offset > sourceSize || size > sourceSize - offset) {
            return Error{EINVAL, "Cannot read " + pageOf(source, index) + ": its " + what +
                                     " lies beyond the end of the file."};
        }
        if (size > capacity) {
            buffer.reset(new (std::nothrow) std::uint8_t[size]);
            capacity = buffer ? size : 0;
            if (!buffer) {
                return Error{ENOMEM,
                             "Out of memory for " + what + " of " + pageOf(source, index) + "."};
            }
        }
        const auto bytes = static_cast<tmsize_t>(size);
        readMessages.lastError.clear();
        const tmsize_t got = tiled ? TIFFReadRawTile(in, strip, buffer.get(), bytes)
                                   : TIFFReadRawStrip(in, strip, buffer.get(), bytes);
        if (got != bytes) {
            return damagedPage(source, index, readMessages);
        }
        errno = 0;
        const tmsize_t put = tiled ? TIFFWriteRawTile(out, strip, buffer.get(), bytes)
                                   : TIFFWriteRawStrip(out, strip, buffer.get(), bytes);
        if (put != bytes) {
            return writeError(target, errno, writeMessages);
        }
    }
    return success();
}

// A file beside the target that is removed again unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : m_path(std::move(path)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!m_path.empty()) {
            ::unlink(m_path.c_str());
        }
    }
    const fs::path& path() const { return m_path; }
    void kept() { m_path.clear(); }

private:
    fs::path m_path;
};

Status savePage(TIFF* in, std::uint64_t sourceSize, const fs::path& source, int index,
                const fs::path& target, TiffMessages& readMessages) {
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    if (compression == COMPRESSION_OJPEG) {
        return Error{ENOTSUP, "Cannot save " + pageOf(source, index) +
                                  " unchanged: its old-style JPEG data refers to places in the "
                                  "file it came from."};
    }

    fs::path temporaryPath;
    const int fd = createTemporaryFile(target.parent_path(), 0666, temporaryPath);
    if (fd < 0) {
        return fileError("Cannot write file", target, -fd);
    }
    TemporaryFile temporary(temporaryPath);

    // The raw strips are in the source's byte order, e.g. 16-bit samples without compression.
    std::string mode = TIFFIsBigEndian(in) ? "wb" : "wl";
    if (TIFFIsBigTIFF(in)) {
        mode += '8';
    }
    TiffMessages writeMessages;
    // Named after the target, which libtiff's messages then mention.
    TiffPtr out = openTiff(fd, target, mode.c_str(), writeMessages);
    if (!out) {
        return writeError(target, errno, writeMessages);
    }
    readMessages.lastError.clear();
    if (!copyTags(in, out.get(), compression)) {
        TiffMessages& why = writeMessages.lastError.empty() ? readMessages : writeMessages;
        return Error{EINVAL, withReason("Cannot copy the tags of " + pageOf(source, index), why)};
    }
    if (Status copied =
            copyData(in, sourceSize, out.get(), source, index, target, readMessages, writeMessages);
        !copied) {
        return copied;
    }
    errno = 0;
    if (!TIFFWriteDirectory(out.get())) {
        return writeError(target, errno, writeMessages);
    }
    // Keep the permissions of a file being replaced, e.g. one the user made private.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(TIFFFileno(out.get()), old.st_mode & 07777);
    }
    if (::fsync(TIFFFileno(out.get())) != 0) {
        return writeError(target, errno, writeMessages);
    }
    out.reset();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
        return fileError("Cannot replace file", target, errno);
    }
    temporary.kept();
    syncFolder(target.parent_path());
    return success();
}

} // namespace

fs::path tiffPagePath(const fs::path& folder, const std::string& baseName, int index) {
    return folder / (baseName + "_page_" + std::to_string(std::int64_t{index} + 1) + ".tif");
}

TiffPagesSaved saveTiffPages(const fs::path& source, int pageCount, const fs::path& folder,
                             const std::string& baseName) {
    TiffPagesSaved saved;
    if (pageCount <= 0) {
        return saved;
    }
    TiffMessages readMessages;
    Result<Source> opened = openSource(source, readMessages);
    if (!opened) {
        saved.stoppedBy = opened.error();
        return saved;
    }
    TIFF* in = opened.value().tif.get();
    for (int index = 0; index < pageCount; ++index) {
        const fs::path target = tiffPagePath(folder, baseName, index);
        Status status = checkNameLength(target);
        if (status && index > 0) {
            status = readNextPage(in, index, source, readMessages);
        }
        if (status) {
            status = savePage(in, opened.value().size, source, index, target, readMessages);
        }
        if (!status) {
            saved.stoppedBy = status.error();
            break;
        }
        ++saved.pages;
    }
    return saved;
}

} // namespace lumetra
