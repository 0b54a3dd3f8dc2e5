#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumetra {

// The little-endian fields of one metafile record. A field that lies past the end of the record
// reads as zero and marks the record as short, so players never read outside the file.
class RecordParams {
public:
    RecordParams() = default;
    explicit RecordParams(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    bool has(std::size_t offset, std::size_t count) const;
    std::uint8_t u8(std::size_t offset) const;
    std::uint16_t u16(std::size_t offset) const;
    std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
    std::uint32_t u32(std::size_t offset) const;
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::size_t offset) const;
    // The bytes [offset, offset + count), or none when they do not all lie in the record.
    std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t count) const;
    // Everything from offset on (none when offset is past the end).
    std::span<const std::uint8_t> rest(std::size_t offset) const;
    bool isShort() const { return m_short; }

private:
    std::span<const std::uint8_t> m_bytes;
    mutable bool m_short = false;
};

struct MetafileRecord {
    std::uint32_t type = 0;
    // WMF: the parameters after the size and function fields. EMF: the whole record, so that
    // the offsets stored in a record count from its start.
    RecordParams params;
};

// A Windows metafile split into records. The records point into the bytes it was parsed from,
// which must outlive it.
struct MetafileDocument {
    enum class Kind { Wmf, Emf };
    Kind kind = Kind::Wmf;
    bool placeable = false;
    // The part of the metafile's space the picture shows: logical units of a WMF (the placeable
    // bounding box, else the first window set; empty when neither exists), device units of the
    // EMF's reference device (its frame).
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // The picture's size in pixels at 96 dpi; 0 for a WMF whose size must be measured.
    int pixelWidth = 0;
    int pixelHeight = 0;
    // EMF: reference device pixels per inch.
    double deviceDpiX = 96;
    double deviceDpiY = 96;
    std::uint32_t objectSlots = 0;
    std::vector<MetafileRecord> records;
};

inline constexpr std::size_t MaxMetafileRecords = 2'000'000;
// Pictures above this many bytes of 32-bit pixels are refused, as by the other decoders.
inline constexpr std::uint64_t MaxMetafilePixelBytes = std::uint64_t{1} << 30;

// Splits a placeable or plain WMF, or an EMF, into records and reads the picture's frame. A
// header that does not describe a metafile, a record whose size runs past the end of the file
// or more than MaxMetafileRecords records are errors; records after the end-of-file record are
// ignored.
Result<MetafileDocument> parseMetafile(std::span<const std::uint8_t> bytes);

} // namespace lumetra
