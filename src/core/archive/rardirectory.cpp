#include "core/archive/rardirectory.h"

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

// Self-extracting stubs are far smaller; identification looks as far.
constexpr std::uint64_t SelfExtractingWindow = 1 << 20;
// RAR 5 limits a header to 2 MiB.
constexpr std::uint64_t MaxRar5HeaderSize = 2 << 20;
// Comments longer than this are not shown whole anyway.
constexpr std::uint64_t MaxCommentSize = 64 * 1024;

constexpr std::uint8_t Rar4MainHeader = 0x73;
constexpr std::uint8_t Rar4FileHeader = 0x74;
constexpr std::uint8_t Rar4ServiceHeader = 0x7A;
constexpr std::uint8_t Rar4EndHeader = 0x7B;
constexpr std::uint16_t Rar4LongBlock = 0x8000;

constexpr std::uint64_t Rar5FileHeader = 2;
constexpr std::uint64_t Rar5ServiceHeader = 3;
constexpr std::uint64_t Rar5EncryptionHeader = 4;
constexpr std::uint64_t Rar5EndHeader = 5;

std::string_view textAt(Bytes bytes, std::uint64_t at, std::uint64_t size) {
    return {reinterpret_cast<const char*>(bytes.data() + at), static_cast<std::size_t>(size)};
}

std::string methodName(std::uint64_t level) {
    static constexpr const char* Names[] = {"Stored", "Fastest", "Fast", "Normal", "Good", "Best"};
    return level < std::size(Names) ? Names[level] : "m" + std::to_string(level);
}

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// RAR 4 stores a Unicode name after the plain one and a NUL, packed against the plain one: a
// high byte shared by runs of characters, two flag bits per character telling how it is made.
std::string decodeRar4UnicodeName(Bytes plain, Bytes packed) {
    // One character per plain byte at most, and the flag and high bytes cost input.
    const std::size_t limit = std::max<std::size_t>(plain.size(), packed.size()) + 1;
    std::vector<std::uint32_t> units;
    std::size_t at = 0;
    if (packed.empty()) {
        return {};
    }
    const std::uint32_t high = std::uint32_t{packed[at++]} << 8;
    std::uint8_t flags = 0;
    int flagBits = 0;
    while (at < packed.size() && units.size() < limit) {
        if (flagBits == 0) {
            flags = packed[at++];
            flagBits = 8;
            if (at >= packed.size()) {
                break;
            }
        }
        switch (flags >> 6) {
        case 0:
            units.push_back(packed[at++]);
            break;
        case 1:
            units.push_back(packed[at++] | high);
            break;
        case 2:
            if (at + 1 >= packed.size()) {
                return {};
            }
            units.push_back(packed[at] | std::uint32_t{packed[at + 1]} << 8);
            at += 2;
            break;
        default: {
            // A run copied from the plain name, optionally shifted and put in the high page.
            const std::uint8_t length = packed[at++];
            std::uint8_t correction = 0;
            if (length & 0x80) {
                if (at >= packed.size()) {
                    return {};
                }
                correction = packed[at++];
            }
            for (int count = (length & 0x7F) + 2; count > 0 && units.size() < limit; --count) {
                if (units.size() >= plain.size()) {
                    return {};
                }
                const std::uint8_t source = plain[units.size()];
                units.push_back((length & 0x80)
                                    ? (static_cast<std::uint8_t>(source + correction) | high)
                                    : source);
            }
            break;
        }
        }
        flags = static_cast<std::uint8_t>(flags << 2);
        flagBits -= 2;
    }
    std::string name;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (code == 0) {
            break;
        }
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        appendUtf8(name, code);
    }
    return name;
}

// The reading position, the sink and the damage found.
class RarReader {
public:
    RarReader(const ByteSource& source, ArchiveListing& listing,
              const std::function<void(const ArchiveEntry&)>& onEntry)
        : m_source(source), m_listing(listing), m_onEntry(onEntry) {}

    void readRar4(std::uint64_t at);
    void readRar5(std::uint64_t at);

private:
    // The bytes from at, at most count; fewer at the end of the file.
    Bytes view(std::uint64_t at, std::uint64_t count) { return m_source.view(at, count, m_buffer); }
    void add(ArchiveEntry&& entry) {
        if (m_onEntry) {
            m_onEntry(entry);
        }
        m_listing.entries.push_back(std::move(entry));
    }
    void fail(int code, std::string message) { m_listing.error = Error{code, std::move(message)}; }
    void damaged(const char* what) {
        fail(EINVAL, std::string("The RAR archive is damaged: ") + what + ".");
    }
    void cutShort() { fail(EINVAL, "The RAR archive is cut short."); }
    // Where the block after a header and its data starts; nullopt (and the damage noted) when
    // the data runs past the end of the file.
    std::optional<std::uint64_t> after(std::uint64_t headerEnd, std::uint64_t dataSize) {
        const std::uint64_t size = m_source.size();
        if (headerEnd > size || dataSize > size - headerEnd) {
            cutShort();
            return std::nullopt;
        }
        return headerEnd + dataSize;
    }
    std::string storedComment(std::uint64_t at, std::uint64_t size) {
        const Bytes bytes = view(at, std::min(size, MaxCommentSize));
        return archiveTextToUtf8(textAt(bytes, 0, bytes.size()));
    }

    const ByteSource& m_source;
    ArchiveListing& m_listing;
    const std::function<void(const ArchiveEntry&)>& m_onEntry;
    std::vector<std::uint8_t> m_buffer;
    DosTimeConverter m_dosTime;
};

// Block: CRC-16 (low half of a CRC-32 over the rest), type, flags, size; a long block's data
// size follows. A file header then holds sizes, host, CRC, DOS time, method, name and attributes.
void RarReader::readRar4(std::uint64_t at) {
    const std::uint64_t size = m_source.size();
    while (at < size) {
        Bytes header = view(at, 7);
        if (header.size() < 7) {
            cutShort();
            return;
        }
        const std::uint8_t type = header[2];
        const std::uint16_t flags = le16(header, 3);
        const std::uint16_t headerSize = le16(header, 5);
        if (headerSize < 7) {
            damaged("a header is too short");
            return;
        }
        header = view(at, headerSize);
        if (header.size() < headerSize) {
            cutShort();
            return;
        }
        std::uint64_t dataSize = 0;
        if (flags & Rar4LongBlock) {
            if (headerSize < 11) {
                damaged("a header is too short");
                return;
            }
            dataSize = le32(header, 7);
        }
        if (type == Rar4MainHeader && (flags & 0x0080)) {
            fail(EACCES, EncryptedNamesMessage);
            return;
        }
        if (type == Rar4EndHeader) {
            return;
        }
        if (type == Rar4FileHeader || type == Rar4ServiceHeader) {
            if (headerSize < 32) {
                damaged("a file header is too short");
                return;
            }
            if ((crc32Update(0, header.subspan(2)) & 0xFFFF) != le16(header, 0)) {
                damaged("a file header fails its checksum");
                return;
            }
            const bool large = (flags & 0x0100) != 0;
            const std::uint64_t nameAt = large ? 40 : 32;
            const std::uint64_t nameSize = le16(header, 26);
            if (nameAt + nameSize > headerSize) {
                damaged("a file name runs past its header");
                return;
            }
            dataSize = le32(header, 7) | (large ? std::uint64_t{le32(header, 32)} << 32 : 0);
            const std::uint8_t host = header[15];
            const std::uint8_t method = header[25];
            const Bytes name = header.subspan(nameAt, nameSize);
            if (type == Rar4FileHeader) {
                std::string path;
                const auto nul = std::find(name.begin(), name.end(), 0);
                const auto plainSize = static_cast<std::size_t>(nul - name.begin());
                if ((flags & 0x0200) && nul != name.end()) {
                    path =
                        decodeRar4UnicodeName(name.first(plainSize), name.subspan(plainSize + 1));
                }
                if (path.empty()) {
                    path = textAt(name, 0, plainSize);
                }
                // DOS, OS/2 and Windows separate folders with backslashes.
                const bool dosHost = host <= 2;
                if (dosHost) {
                    std::replace(path.begin(), path.end(), '\\', '/');
                }
                const bool directory = (flags & 0x00E0) == 0x00E0;
                const std::uint32_t attributes = le32(header, 28);
                ArchiveEntry entry;
                setEntryPath(entry, normalizeEntryPath(path), directory);
                std::uint32_t dos = attributes & 0x37;
                if (!dosHost) {
                    const std::uint32_t fileType = directory ? S_IFDIR : S_IFREG;
                    dos = dosAttributesFromMode((attributes & S_IFMT) ? attributes
                                                                      : (attributes | fileType));
                }
                setEntryAttributes(entry, directory ? (dos | DosDirectory) & ~DosArchive : dos);
                entry.packedSize = dataSize;
                const std::uint64_t unpacked =
                    le32(header, 11) | (large ? std::uint64_t{le32(header, 36)} << 32 : 0);
                if (!(large && unpacked == ~std::uint64_t{0})) {
                    entry.unpackedSize = unpacked;
                }
                if (!directory) {
                    entry.crc32 = le32(header, 16);
                }
                const std::uint32_t time = le32(header, 20);
                entry.modified = m_dosTime.convert(static_cast<std::uint16_t>(time >> 16),
                                                   static_cast<std::uint16_t>(time & 0xFFFF));
                entry.method = methodName(method >= 0x30 ? method - 0x30u : 0xFFu);
                entry.encrypted = (flags & 0x0004) != 0;
                entry.offset = at;
                add(std::move(entry));
            } else if (textAt(name, 0, name.size()) == "CMT" && method == 0x30) {
                m_listing.archiveComment = storedComment(at + headerSize, dataSize);
            }
        }
        const auto next = after(at + headerSize, dataSize);
        if (!next) {
            return;
        }
        at = *next;
    }
}

// RAR 5's variable-length integers: seven bits a byte, lowest first, the top bit continuing.
std::optional<std::uint64_t> vint(Bytes bytes, std::uint64_t& at, std::uint64_t limit) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64 && at < limit; shift += 7) {
        const std::uint8_t byte = bytes[at++];
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Header: CRC-32, size, type, flags, extra area size, data size; a file header then holds its
// flags, size, attributes, Unix time, CRC, compression, host and name; extra records (sizes,
// encryption, times) close the header.
void RarReader::readRar5(std::uint64_t at) {
    const std::uint64_t size = m_source.size();
    while (at < size) {
        Bytes header = view(at, 7);
        std::uint64_t sizeEnd = 4;
        const auto headerSize = header.size() > 4 ? vint(header, sizeEnd, header.size())
                                                  : std::optional<std::uint64_t>();
        if (!headerSize) {
            header.size() < 7 ? cutShort() : damaged("a header size is invalid");
            return;
        }
        if (*headerSize == 0 || *headerSize > MaxRar5HeaderSize) {
            damaged("a header size is invalid");
            return;
        }
        const std::uint64_t end = sizeEnd + *headerSize;
        header = view(at, end);
        if (header.size() < end) {
            cutShort();
            return;
        }
        if (crc32Update(0, header.subspan(4)) != le32(header, 0)) {
            damaged("a header fails its checksum");
            return;
        }
        std::uint64_t p = sizeEnd;
        const auto type = vint(header, p, end);
        const auto flags = vint(header, p, end);
        std::optional<std::uint64_t> extraSize = 0;
        std::optional<std::uint64_t> dataSize = 0;
        if (flags && (*flags & 0x01)) {
            extraSize = vint(header, p, end);
        }
        if (flags && (*flags & 0x02)) {
            dataSize = vint(header, p, end);
        }
        if (!type || !flags || !extraSize || !dataSize || *extraSize > end - p) {
            damaged("a header is malformed");
            return;
        }
        const std::uint64_t extraAt = end - *extraSize;
        if (*type == Rar5EncryptionHeader) {
            fail(EACCES, EncryptedNamesMessage);
            return;
        }
        if (*type == Rar5EndHeader) {
            return;
        }
        if (*type == Rar5FileHeader || *type == Rar5ServiceHeader) {
            const auto fileFlags = vint(header, p, extraAt);
            const auto unpacked = vint(header, p, extraAt);
            const auto attributes = vint(header, p, extraAt);
            std::optional<std::uint32_t> unixTime;
            std::optional<std::uint32_t> crc;
            bool complete = fileFlags && unpacked && attributes;
            if (complete && (*fileFlags & 0x02)) {
                complete = extraAt - p >= 4;
                if (complete) {
                    unixTime = le32(header, p);
                    p += 4;
                }
            }
            if (complete && (*fileFlags & 0x04)) {
                complete = extraAt - p >= 4;
                if (complete) {
                    crc = le32(header, p);
                    p += 4;
                }
            }
            const auto compression = complete ? vint(header, p, extraAt) : std::nullopt;
            const auto host = compression ? vint(header, p, extraAt) : std::nullopt;
            const auto nameSize = host ? vint(header, p, extraAt) : std::nullopt;
            if (!nameSize || *nameSize > extraAt - p) {
                damaged("a file header is malformed");
                return;
            }
            const std::string_view name = textAt(header, p, *nameSize);
            bool encrypted = false;
            std::optional<std::int64_t> extraTime;
            for (std::uint64_t record = extraAt; record < end;) {
                const auto recordSize = vint(header, record, end);
                if (!recordSize || *recordSize == 0 || *recordSize > end - record) {
                    break;
                }
                const std::uint64_t recordEnd = record + *recordSize;
                std::uint64_t field = record;
                const auto recordType = vint(header, field, recordEnd);
                if (recordType == 1u) {
                    encrypted = true;
                } else if (recordType == 3u) {
                    // File times: Unix seconds or FILETIME, modification time first.
                    const auto timeFlags = vint(header, field, recordEnd);
                    if (timeFlags && (*timeFlags & 0x02)) {
                        if ((*timeFlags & 0x01) && recordEnd - field >= 4) {
                            extraTime = le32(header, field);
                        } else if (!(*timeFlags & 0x01) && recordEnd - field >= 8) {
                            extraTime = static_cast<std::int64_t>(le64(header, field) / 10000000) -
                                        11644473600LL;
                        }
                    }
                }
                record = recordEnd;
            }
            const std::uint64_t level = (*compression >> 7) & 0x07;
            if (*type == Rar5FileHeader) {
                const bool directory = (*fileFlags & 0x01) != 0;
                ArchiveEntry entry;
                setEntryPath(entry, normalizeEntryPath(name), directory);
                const auto mode = static_cast<std::uint32_t>(*attributes);
                std::uint32_t dos = mode & 0x37;
                if (*host == 1) {
                    const std::uint32_t fileType = directory ? S_IFDIR : S_IFREG;
                    dos = dosAttributesFromMode((mode & S_IFMT) ? mode : (mode | fileType));
                }
                setEntryAttributes(entry, directory ? (dos | DosDirectory) & ~DosArchive : dos);
                entry.packedSize = *dataSize;
                if (!(*fileFlags & 0x08)) {
                    entry.unpackedSize = *unpacked;
                }
                entry.crc32 = crc;
                if (unixTime) {
                    entry.modified = *unixTime;
                } else {
                    entry.modified = extraTime;
                }
                entry.method = methodName(level);
                entry.encrypted = encrypted;
                entry.offset = at;
                add(std::move(entry));
            } else if (name == "CMT" && level == 0 && !encrypted) {
                m_listing.archiveComment = storedComment(at + end, *dataSize);
            }
        }
        const auto next = after(at + end, *dataSize);
        if (!next) {
            return;
        }
        at = *next;
    }
}

} // namespace

void readRarDirectory(const ByteSource& source, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry) {
    std::vector<std::uint8_t> buffer;
    const Bytes head = source.view(0, SelfExtractingWindow + 8, buffer);
    static constexpr std::string_view Marker("Rar!\x1a\x07", 6);
    const auto found = std::search(head.begin(), head.end(), Marker.begin(), Marker.end());
    const std::uint64_t at = static_cast<std::uint64_t>(found - head.begin());
    RarReader reader(source, listing, onEntry);
    if (fits(head, at, 7) && head[at + 6] == 0x00) {
        reader.readRar4(at + 7);
    } else if (fits(head, at, 8) && head[at + 6] == 0x01 && head[at + 7] == 0x00) {
        reader.readRar5(at + 8);
    } else {
        listing.error = Error{EINVAL, "No RAR archive was found in the file."};
    }
}

} // namespace lumetra
