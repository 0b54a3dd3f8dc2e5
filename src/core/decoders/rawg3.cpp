#include "core/decoders/rawg3.h"

#include "core/decoders/tiffhandle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace lumetra {

namespace {

constexpr std::uint32_t kFaxWidth = 1728;
constexpr std::size_t kRowBytes = kFaxWidth / 8;
// Fourteen fine A4 pages; what lies beyond is not shown.
constexpr std::uint32_t kMaxRows = 32768;
// A normal-resolution page of the longest paper a fax sends (B4, 364 mm) has about 1400 rows.
constexpr std::uint32_t kMostNormalRows = 1500;
// Damaged rows in a row that end the reading.
constexpr std::uint32_t kDamageRun = 64;

struct Coding {
    bool twoD = false;
    bool lsbFirst = false;
    bool eol = true;
};

struct Reading {
    std::vector<std::uint8_t> rows; // kRowBytes each
    std::uint32_t count = 0;
    std::uint32_t damaged = 0;
};

void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

// A little-endian TIFF of one Group 3 strip holding the data, as tall as the data could be.
std::vector<std::uint8_t> wrapAsTiff(std::span<const std::uint8_t> data, const Coding& coding,
                                     std::uint32_t rows) {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type; // 3 SHORT, 4 LONG
        std::uint32_t value;
    };
    constexpr std::uint32_t entryCount = 11;
    constexpr std::uint32_t dataOffset = 8 + 2 + entryCount * 12 + 4;
    const Entry entries[entryCount] = {
        {TIFFTAG_IMAGEWIDTH, 4, kFaxWidth},
        {TIFFTAG_IMAGELENGTH, 4, rows},
        {TIFFTAG_BITSPERSAMPLE, 3, 1},
        {TIFFTAG_COMPRESSION, 3, COMPRESSION_CCITTFAX3},
        {TIFFTAG_PHOTOMETRIC, 3, PHOTOMETRIC_MINISWHITE},
        {TIFFTAG_FILLORDER, 3,
         static_cast<std::uint32_t>(coding.lsbFirst ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB)},
        {TIFFTAG_STRIPOFFSETS, 4, dataOffset},
        {TIFFTAG_SAMPLESPERPIXEL, 3, 1},
        {TIFFTAG_ROWSPERSTRIP, 4, rows},
        {TIFFTAG_STRIPBYTECOUNTS, 4, static_cast<std::uint32_t>(data.size())},
        {TIFFTAG_GROUP3OPTIONS, 4, coding.twoD ? GROUP3OPT_2DENCODING : 0u},
    };
    std::vector<std::uint8_t> out{'I', 'I', 42, 0};
    out.reserve(dataOffset + data.size());
    put32(out, 8);
    put16(out, entryCount);
    for (const Entry& entry : entries) {
        put16(out, entry.tag);
        put16(out, entry.type);
        put32(out, 1);
        if (entry.type == 3) {
            put16(out, static_cast<std::uint16_t>(entry.value));
            put16(out, 0);
        } else {
            put32(out, entry.value);
        }
    }
    put32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool says(const std::string& text, const char* what) {
    return text.find(what) != std::string::npos;
}

// Reads rows until the data ends. libtiff reports the end of the data as a premature end of
// file and a damaged row as a bad code word or a row of the wrong length.
Result<Reading> readRows(std::span<const std::uint8_t> data, const Coding& coding) {
    // Every row takes at least one bit of data.
    const auto most = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kMaxRows, std::uint64_t{data.size()} * 8));
    const std::vector<std::uint8_t> file = wrapAsTiff(data, coding, most);
    TiffMessages messages;
    Result<TiffHandle> opened = openTiffBytes(file, messages, std::uint64_t{64} << 20);
    if (!opened)
        return opened.error();
    TIFF* tif = opened->get();
    if (!coding.eol && !TIFFSetField(tif, TIFFTAG_FAXMODE, FAXMODE_NOEOL))
        return Error{EINVAL, "Cannot set up the fax decoder."};
    if (TIFFScanlineSize(tif) != static_cast<tmsize_t>(kRowBytes))
        return Error{EINVAL, "Cannot set up the fax decoder."};

    Reading reading;
    std::vector<std::uint8_t> row(kRowBytes);
    std::vector<std::uint8_t> previous(kRowBytes, 0);
    std::uint32_t trailingDamage = 0;
    for (std::uint32_t r = 0; r < most; ++r) {
        messages.lastError.clear();
        messages.lastWarning.clear();
        std::fill(row.begin(), row.end(), 0);
        const int read = TIFFReadScanline(tif, row.data(), r, 0);
        if (says(messages.lastWarning, "Premature EOF"))
            break;
        const bool damaged =
            read < 0 || !messages.lastError.empty() || !messages.lastWarning.empty();
        if (damaged) {
            // A long run of damage ends the page: past its end-of-page codes libtiff goes on
            // reading empty rows, and data of another coding is damage throughout.
            if (trailingDamage + 1 >= kDamageRun)
                break;
            ++trailingDamage;
        } else {
            reading.damaged += trailingDamage;
            trailingDamage = 0;
            previous = row;
            // Mostly damage: the wrong coding, or no fax at all.
            if (reading.damaged > kDamageRun && reading.damaged > reading.count / 2)
                return Error{EINVAL, "Not this coding."};
        }
        reading.rows.insert(reading.rows.end(), previous.begin(), previous.end());
        ++reading.count;
    }
    // The end-of-page codes (six EOLs) read as empty, damaged rows: not part of the page.
    reading.count -= trailingDamage;
    reading.rows.resize(std::size_t{reading.count} * kRowBytes);
    return reading;
}

bool better(const Reading& candidate, const Reading& best) {
    const auto score = [](const Reading& r) {
        return std::int64_t{r.count} - 4 * std::int64_t{r.damaged};
    };
    return score(candidate) > score(best);
}

} // namespace

Result<FaxPage> decodeRawG3(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return Error{EINVAL, "The file is empty."};
    // The usual forms first: fax modems deliver 1D rows least significant bit first.
    static constexpr Coding codings[] = {
        {false, true, true}, {true, true, true},   {false, false, true},
        {true, false, true}, {false, true, false}, {false, false, false},
    };
    try {
        Reading best;
        for (const Coding& coding : codings) {
            Result<Reading> reading = readRows(bytes, coding);
            if (reading && better(*reading, best))
                best = std::move(reading).value();
            // A clean reading of more than a few rows is as good as it gets.
            if (best.damaged == 0 && best.count >= 64)
                break;
        }
        if (best.count == 0 || best.damaged > best.count - best.damaged)
            return Error{EINVAL, "Not a readable Group 3 fax file."};
        FaxPage page;
        page.width = static_cast<int>(kFaxWidth);
        page.height = static_cast<int>(best.count);
        page.stride = kRowBytes; // 216, already a multiple of four
        page.bytes = std::move(best.rows);
        page.xdpi = 204;
        page.ydpi = best.count > kMostNormalRows ? 196 : 98;
        return page;
    } catch (const std::bad_alloc&) {
        return Error{ENOMEM, "Not enough memory for the page."};
    }
}

} // namespace lumetra
