#include "core/archive/zipdirectory.h"

#include "core/archive/archivepath.h"
#include "core/archive/crc32.h"
#include "core/archive/dostimeconverter.h"
#include "core/bytes/littleendian.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t CentralSignature = 0x02014B50;
constexpr std::uint32_t EndSignature = 0x06054B50;
constexpr std::uint32_t End64Signature = 0x06064B50;
constexpr std::uint32_t End64LocatorSignature = 0x07064B50;
constexpr std::uint64_t CentralHeaderSize = 46;
constexpr std::uint64_t LocalHeaderSize = 30;
constexpr std::uint64_t EndSize = 22;
constexpr std::uint64_t End64Size = 56;
constexpr std::uint64_t LocatorSize = 20;
// Real directories hold some hundred bytes an entry; this is millions of entries.
constexpr std::uint64_t MaxDirectorySize = std::uint64_t{1} << 30;

std::string_view textAt(Bytes bytes, std::uint64_t at, std::uint64_t size) {
    return {reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::size_t>(size)};
}

bool signatureAt(const ByteSource& source, std::uint64_t at, std::uint32_t signature) {
    std::vector<std::uint8_t> buffer;
    const Bytes bytes = source.view(at, 4, buffer);
    return bytes.size() == 4 && le32(bytes, 0) == signature;
}

// The end record lies in tail, which starts at tailAt in the file.
std::optional<ZipEnd> endFrom(const ByteSource& source, Bytes tail, std::uint64_t tailAt,
                              std::uint64_t endAt) {
    const std::uint64_t record = endAt - tailAt;
    const std::uint16_t commentLength = le16(tail, record + 20);
    ZipEnd end;
    end.comment = archiveTextToUtf8(textAt(tail, record + EndSize, commentLength));
    std::uint64_t disk = le16(tail, record + 4);
    std::uint64_t directoryDisk = le16(tail, record + 6);
    std::uint64_t count = le16(tail, record + 10);
    std::uint64_t size = le32(tail, record + 12);
    std::uint64_t offset = le32(tail, record + 16);
    std::uint64_t recordAt = endAt;
    const std::uint64_t fileSize = source.size();
    const auto fitsInFile = [&](std::uint64_t at, std::uint64_t length) {
        return at <= fileSize && length <= fileSize - at;
    };

    std::vector<std::uint8_t> buffer;
    if (endAt >= LocatorSize && signatureAt(source, endAt - LocatorSize, End64LocatorSignature)) {
        const std::uint64_t locator = endAt - LocatorSize;
        // The locator's offset is relative to the zip data; in front of a stub the record is
        // found where it must be when it carries no extensible data.
        const Bytes locatorBytes = source.view(locator, LocatorSize, buffer);
        std::uint64_t at = locatorBytes.size() == LocatorSize ? le64(locatorBytes, 8) : fileSize;
        if (!signatureAt(source, at, End64Signature) || !fitsInFile(at, End64Size)) {
            at = locator >= End64Size ? locator - End64Size : fileSize;
        }
        const Bytes end64 = fitsInFile(at, End64Size) && signatureAt(source, at, End64Signature)
                                ? source.view(at, End64Size, buffer)
                                : Bytes();
        if (end64.size() == End64Size) {
            disk = le32(end64, 16);
            directoryDisk = le32(end64, 20);
            count = le64(end64, 32);
            size = le64(end64, 40);
            offset = le64(end64, 48);
            recordAt = at;
        }
    }
    end.multiDisk = disk != 0 || directoryDisk != 0;
    end.entryCount = count;
    end.directoryLimit = recordAt;

    if (size <= recordAt) {
        const std::uint64_t actual = recordAt - size;
        const bool empty = size == 0 && count == 0;
        if (actual >= offset && (empty || signatureAt(source, actual, CentralSignature))) {
            end.directoryStart = actual;
            end.shift = actual - offset;
            return end;
        }
    }
    // A wrong directory size: trust the stored offset if a central header is there.
    if (offset < recordAt && signatureAt(source, offset, CentralSignature)) {
        end.directoryStart = offset;
        return end;
    }
    return std::nullopt;
}

// FILETIME (100 ns steps since 1601) to Unix seconds.
std::int64_t fromFileTime(std::uint64_t fileTime) {
    return static_cast<std::int64_t>(fileTime / 10000000) - 11644473600LL;
}

bool madeOnDos(std::uint8_t host) {
    // MS-DOS (FAT), OS/2 HPFS, Windows NTFS, VFAT.
    return host == 0 || host == 6 || host == 10 || host == 14;
}

bool madeOnUnix(std::uint8_t host) {
    // Unix and OS X (Darwin).
    return host == 3 || host == 19;
}

} // namespace

std::optional<ZipEnd> findZipEnd(Bytes bytes) {
    return findZipEnd(ByteSource(bytes));
}

std::optional<ZipEnd> findZipEnd(const ByteSource& source) {
    const std::uint64_t fileSize = source.size();
    if (fileSize < EndSize) {
        return std::nullopt;
    }
    const std::uint64_t last = fileSize - EndSize;
    const std::uint64_t lowest = last > 0xFFFF ? last - 0xFFFF : 0;
    std::vector<std::uint8_t> buffer;
    const Bytes tail = source.view(lowest, fileSize - lowest, buffer);
    if (tail.size() != fileSize - lowest) {
        return std::nullopt; // shortened meanwhile
    }
    for (std::uint64_t at = last + 1; at-- > lowest;) {
        const std::uint64_t record = at - lowest;
        if (tail[record] != 'P' || le32(tail, record) != EndSignature) {
            continue;
        }
        if (le16(tail, record + 20) > fileSize - at - EndSize) {
            continue;
        }
        if (auto end = endFrom(source, tail, lowest, at)) {
            return end;
        }
    }
    return std::nullopt;
}

std::string zipMethodName(std::uint16_t method) {
    switch (method) {
    case 0:
        return "Stored";
    case 1:
        return "Shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
        return "Reduced" + std::to_string(method - 1);
    case 6:
        return "Imploded";
    case 8:
        return "Deflated";
    case 9:
        return "Deflate64";
    case 10:
        return "PKWARE Imploded";
    case 12:
        return "BZip2";
    case 14:
        return "LZMA";
    case 18:
        return "IBM TERSE";
    case 19:
        return "IBM LZ77";
    case 93:
        return "Zstandard";
    case 95:
        return "XZ";
    case 96:
        return "JPEG";
    case 97:
        return "WavPack";
    case 98:
        return "PPMd";
    case 99:
        return "AES";
    default:
        return "Method " + std::to_string(method);
    }
}

void readZipDirectory(Bytes bytes, const ZipEnd& end, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry) {
    readZipDirectory(ByteSource(bytes), end, listing, onEntry);
}

void readZipDirectory(const ByteSource& source, const ZipEnd& end, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry) {
    listing.archiveComment = end.comment;
    const std::uint64_t fileSize = source.size();
    const std::uint64_t directoryEnd = std::min<std::uint64_t>(end.directoryLimit, fileSize);
    const std::uint64_t directoryStart = std::min(end.directoryStart, directoryEnd);
    if (directoryEnd - directoryStart > MaxDirectorySize) {
        listing.error = Error{EFBIG, "The zip central directory is too large to be read."};
        return;
    }
    // The directory is read whole; positions below count from its start.
    std::vector<std::uint8_t> buffer;
    const Bytes bytes = source.view(directoryStart, directoryEnd - directoryStart, buffer);
    if (bytes.size() != directoryEnd - directoryStart) {
        listing.error = Error{EIO, "The zip became shorter while it was read."};
        return;
    }
    const std::uint64_t limit = bytes.size();
    std::uint64_t at = 0;
    // The count may be hostile: reserve no more than the directory can hold.
    listing.entries.reserve(static_cast<std::size_t>(
        std::min(end.entryCount, (limit - std::min(limit, at)) / CentralHeaderSize)));
    DosTimeConverter dosTime;
    std::uint64_t read = 0;
    bool offsetPastEnd = false;

    while (at < limit && limit - at >= 4 && le32(bytes, at) == CentralSignature) {
        if (limit - at < CentralHeaderSize) {
            listing.error = Error{EINVAL, "The zip central directory is cut short."};
            return;
        }
        const std::uint16_t madeBy = le16(bytes, at + 4);
        const std::uint16_t flags = le16(bytes, at + 8);
        const std::uint16_t method = le16(bytes, at + 10);
        const std::uint16_t dosTimeField = le16(bytes, at + 12);
        const std::uint16_t dosDateField = le16(bytes, at + 14);
        const std::uint32_t crc = le32(bytes, at + 16);
        std::uint64_t packed = le32(bytes, at + 20);
        std::uint64_t unpacked = le32(bytes, at + 24);
        const std::uint64_t nameLength = le16(bytes, at + 28);
        const std::uint64_t extraLength = le16(bytes, at + 30);
        const std::uint64_t commentLength = le16(bytes, at + 32);
        const std::uint32_t external = le32(bytes, at + 38);
        std::uint64_t offset = le32(bytes, at + 42);
        const std::uint64_t nameAt = at + CentralHeaderSize;
        const std::uint64_t extraAt = nameAt + nameLength;
        const std::uint64_t commentAt = extraAt + extraLength;
        const std::uint64_t next = commentAt + commentLength;
        if (next > limit) {
            listing.error = Error{EINVAL, "A zip central directory entry runs past its end."};
            return;
        }

        const std::string_view rawName = textAt(bytes, nameAt, nameLength);
        std::string_view unicodeName;
        std::optional<std::int64_t> modified;
        std::optional<std::int64_t> ntfsModified;
        for (std::uint64_t field = extraAt; field + 4 <= commentAt;) {
            const std::uint16_t id = le16(bytes, field);
            const std::uint64_t size = le16(bytes, field + 2);
            const std::uint64_t data = field + 4;
            if (data + size > commentAt) {
                break;
            }
            if (id == 0x0001) {
                // ZIP64: only the fields whose 32-bit form is saturated, in this order.
                std::uint64_t value = data;
                const auto take = [&](std::uint64_t& target) {
                    if (value + 8 <= data + size) {
                        target = le64(bytes, value);
                        value += 8;
                    }
                };
                if (unpacked == 0xFFFFFFFF) {
                    take(unpacked);
                }
                if (packed == 0xFFFFFFFF) {
                    take(packed);
                }
                if (offset == 0xFFFFFFFF) {
                    take(offset);
                }
            } else if (id == 0x5455 && size >= 5 && (bytes[data] & 1)) {
                modified = static_cast<std::int32_t>(le32(bytes, data + 1));
            } else if (id == 0x000A && size >= 4) {
                for (std::uint64_t tag = data + 4; tag + 4 <= data + size;) {
                    const std::uint16_t tagId = le16(bytes, tag);
                    const std::uint64_t tagSize = le16(bytes, tag + 2);
                    if (tag + 4 + tagSize > data + size) {
                        break;
                    }
                    if (tagId == 1 && tagSize >= 24 && le64(bytes, tag + 4) != 0) {
                        ntfsModified = fromFileTime(le64(bytes, tag + 4));
                    }
                    tag += 4 + tagSize;
                }
            } else if (id == 0x7075 && size >= 5 && bytes[data] == 1) {
                // The Info-ZIP Unicode path counts only while it belongs to this name.
                if (le32(bytes, data + 1) == crc32Update(0, bytes.subspan(nameAt, nameLength))) {
                    unicodeName = textAt(bytes, data + 5, size - 5);
                }
            }
            field = data + size;
        }

        ArchiveEntry entry;
        const std::uint8_t host = static_cast<std::uint8_t>(madeBy >> 8);
        std::uint32_t dos = external & 0xFF;
        bool directory = false;
        if (madeOnUnix(host) && (external >> 16) != 0) {
            const std::uint32_t mode = external >> 16;
            dos = dosAttributesFromMode(mode);
            directory = S_ISDIR(mode);
        } else if (madeOnDos(host)) {
            directory = (dos & DosDirectory) != 0;
        }
        setEntryPath(
            entry,
            normalizeEntryPath(!unicodeName.empty() && isUtf8(unicodeName) ? unicodeName : rawName),
            directory);
        setEntryAttributes(entry, dos);
        entry.packedSize = packed;
        entry.unpackedSize = unpacked;
        entry.crc32 = crc;
        entry.modified = modified       ? modified
                         : ntfsModified ? ntfsModified
                                        : dosTime.convert(dosDateField, dosTimeField);
        entry.method = zipMethodName(method);
        // Bit 0: encrypted; bit 6: strong encryption; method 99: WinZip AES.
        entry.encrypted = (flags & 0x41) != 0 || method == 99;
        entry.comment = archiveTextToUtf8(textAt(bytes, commentAt, commentLength));
        if (offset <= fileSize && end.shift <= fileSize - offset &&
            offset + end.shift + LocalHeaderSize <= end.directoryStart) {
            entry.offset = offset + end.shift;
        } else {
            offsetPastEnd = true;
        }
        if (onEntry) {
            onEntry(entry);
        }
        listing.entries.push_back(std::move(entry));
        ++read;
        at = next;
    }
    if (offsetPastEnd) {
        listing.error = Error{EINVAL, "Entries of the zip point past its data."};
    } else if (read < end.entryCount) {
        listing.error =
            Error{EINVAL, "The zip central directory lists " + std::to_string(end.entryCount) +
                              " entries but holds " + std::to_string(read) + "."};
    }
}

} // namespace lumetra
