#include "core/archive/cabdirectory.h"

#include "core/archive/archivepath.h"
#include "core/archive/dostimeconverter.h"
#include "core/archive/packedshare.h"
#include "core/bytes/littleendian.h"

#include <algorithm>
#include <cerrno>

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint64_t HeaderSize = 36;
constexpr std::uint64_t FolderRecordSize = 8;
constexpr std::uint64_t FileRecordSize = 16;
constexpr std::uint64_t DataRecordSize = 8;
// Names, and the previous and next cabinet's names, are at most 255 bytes and a NUL.
constexpr std::uint64_t MaxNameSize = 256;

constexpr std::uint16_t PreviousCabinet = 0x0001;
constexpr std::uint16_t NextCabinet = 0x0002;
constexpr std::uint16_t ReservePresent = 0x0004;

// Folder indexes of files that begin or end in another cabinet of a set.
constexpr std::uint16_t ContinuedFromPrevious = 0xFFFD;
constexpr std::uint16_t ContinuedToNext = 0xFFFE;
constexpr std::uint16_t ContinuedBothWays = 0xFFFF;

struct Folder {
    std::uint64_t dataAt = 0;
    std::uint16_t dataBlocks = 0;
    std::uint16_t compression = 0;
    std::vector<std::size_t> files; // indexes into the listing
};

std::string compressionName(std::uint16_t compression) {
    switch (compression & 0x000F) {
    case 0:
        return "Stored";
    case 1:
        return "MSZIP";
    case 2:
        return "Quantum";
    case 3:
        return "LZX:" + std::to_string((compression >> 8) & 0x1F);
    default:
        return "Unknown";
    }
}

class CabReader {
public:
    CabReader(const ByteSource& source, ArchiveListing& listing)
        : m_source(source), m_listing(listing) {}

    void read();

private:
    Bytes view(std::uint64_t at, std::uint64_t count) { return m_source.view(at, count, m_buffer); }
    void fail(std::string message) {
        if (!m_listing.error) {
            m_listing.error = Error{EINVAL, std::move(message)};
        }
    }
    // The end of a NUL-terminated string from at, or nullopt when it has none in reach.
    std::optional<std::uint64_t> stringEnd(std::uint64_t at) {
        const Bytes bytes = view(at, MaxNameSize);
        const auto nul = std::find(bytes.begin(), bytes.end(), 0);
        if (nul == bytes.end()) {
            return std::nullopt;
        }
        return at + static_cast<std::uint64_t>(nul - bytes.begin()) + 1;
    }
    bool readFolders(std::uint64_t at, std::uint16_t count, std::uint64_t folderReserve);
    void readFiles(std::uint64_t at, std::uint16_t count);
    std::optional<std::uint64_t> packedSize(const Folder& folder);

    const ByteSource& m_source;
    ArchiveListing& m_listing;
    std::vector<std::uint8_t> m_buffer;
    std::vector<Folder> m_folders;
    std::uint64_t m_dataReserve = 0;
    // Data blocks cannot overlap in a real cabinet, so no more are walked than the file holds.
    std::uint64_t m_blockBudget = 0;
};

bool CabReader::readFolders(std::uint64_t at, std::uint16_t count, std::uint64_t folderReserve) {
    for (std::uint16_t i = 0; i < count; ++i) {
        const Bytes record = view(at, FolderRecordSize);
        if (record.size() < FolderRecordSize) {
            fail("The cabinet is cut short.");
            return false;
        }
        Folder folder;
        folder.dataAt = le32(record, 0);
        folder.dataBlocks = le16(record, 4);
        folder.compression = le16(record, 6);
        m_folders.push_back(folder);
        at += FolderRecordSize + folderReserve;
    }
    return true;
}

// The compressed bytes of a folder: the sum of its data blocks' sizes.
std::optional<std::uint64_t> CabReader::packedSize(const Folder& folder) {
    std::uint64_t at = folder.dataAt;
    std::uint64_t packed = 0;
    for (std::uint16_t i = 0; i < folder.dataBlocks; ++i) {
        if (m_blockBudget == 0) {
            fail("The cabinet is damaged: its folders' data blocks overlap.");
            return std::nullopt;
        }
        --m_blockBudget;
        const Bytes record = view(at, DataRecordSize);
        if (record.size() < DataRecordSize) {
            fail("The cabinet is cut short.");
            return std::nullopt;
        }
        const std::uint64_t size = le16(record, 4);
        packed += size;
        at += DataRecordSize + m_dataReserve + size;
    }
    if (at > m_source.size()) {
        fail("The cabinet is cut short.");
        return std::nullopt;
    }
    return packed;
}

void CabReader::readFiles(std::uint64_t at, std::uint16_t count) {
    DosTimeConverter dosTime;
    for (std::uint16_t i = 0; i < count; ++i) {
        const Bytes record = view(at, FileRecordSize);
        if (record.size() < FileRecordSize) {
            fail("The cabinet is cut short.");
            break;
        }
        const std::uint32_t size = le32(record, 0);
        const std::uint16_t folderIndex = le16(record, 8);
        const std::uint16_t date = le16(record, 10);
        const std::uint16_t time = le16(record, 12);
        const std::uint16_t attributes = le16(record, 14);
        const auto nameEnd = stringEnd(at + FileRecordSize);
        if (!nameEnd) {
            fail("The cabinet is damaged: a file name has no end.");
            break;
        }
        const Bytes nameBytes = view(at + FileRecordSize, *nameEnd - 1 - at - FileRecordSize);
        std::string name(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size());
        std::replace(name.begin(), name.end(), '\\', '/');
        // Names not flagged as UTF-8 are in the maker's code page, read as code page 437.
        ArchiveEntry entry;
        setEntryPath(entry, normalizeEntryPath(name));
        setEntryAttributes(entry, attributes & 0x37u);
        entry.unpackedSize = size;
        entry.modified = dosTime.convert(date, time);
        entry.offset = at;
        const std::size_t folder =
            folderIndex == ContinuedFromPrevious || folderIndex == ContinuedBothWays ? 0
            : folderIndex == ContinuedToNext ? m_folders.size() - 1
                                             : folderIndex;
        if (folder < m_folders.size()) {
            entry.method = compressionName(m_folders[folder].compression);
            m_folders[folder].files.push_back(m_listing.entries.size());
        } else {
            fail("The cabinet is damaged: a file names a folder it does not have.");
        }
        m_listing.entries.push_back(std::move(entry));
        at = *nameEnd;
    }
    for (const Folder& folder : m_folders) {
        if (const auto packed = packedSize(folder)) {
            std::vector<ArchiveEntry*> members;
            for (const std::size_t index : folder.files) {
                members.push_back(&m_listing.entries[index]);
            }
            sharePackedSize(members, *packed);
        }
    }
}

void CabReader::read() {
    const Bytes header = view(0, HeaderSize + 4);
    if (header.size() < HeaderSize) {
        fail("The cabinet is cut short.");
        return;
    }
    const std::uint64_t filesAt = le32(header, 16);
    const std::uint16_t folderCount = le16(header, 26);
    const std::uint16_t fileCount = le16(header, 28);
    const std::uint16_t flags = le16(header, 30);
    std::uint64_t at = HeaderSize;
    std::uint64_t folderReserve = 0;
    if (flags & ReservePresent) {
        if (header.size() < HeaderSize + 4) {
            fail("The cabinet is cut short.");
            return;
        }
        folderReserve = header[HeaderSize + 2];
        m_dataReserve = header[HeaderSize + 3];
        at += 4 + le16(header, HeaderSize);
    }
    // The names of the previous and next cabinet of a set, each with its disk's name.
    const int names = ((flags & PreviousCabinet) ? 2 : 0) + ((flags & NextCabinet) ? 2 : 0);
    for (int i = 0; i < names; ++i) {
        const auto end = stringEnd(at);
        if (!end) {
            fail("The cabinet is damaged: a cabinet name has no end.");
            return;
        }
        at = *end;
    }
    m_blockBudget = m_source.size() / DataRecordSize;
    if (readFolders(at, folderCount, folderReserve)) {
        readFiles(filesAt, fileCount);
    }
}

} // namespace

void readCabDirectory(const ByteSource& source, ArchiveListing& listing,
                      const std::function<void(const ArchiveEntry&)>& onEntry) {
    CabReader(source, listing).read();
    if (onEntry) {
        for (const ArchiveEntry& entry : listing.entries) {
            onEntry(entry);
        }
    }
}

} // namespace lumetra
