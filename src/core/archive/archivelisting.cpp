#include "core/archive/archivelisting.h"

#include "core/archive/externalarchiver.h"
#include "core/archive/libarchivereader.h"
#include "core/archive/littleendian.h"
#include "core/archive/uudecode.h"
#include "core/archive/zipdirectory.h"
#include "core/exe/imagemapping.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

void add(ArchiveListing& listing, ArchiveEntry&& entry, const ArchiveEntrySink& onEntry) {
    if (onEntry) {
        onEntry(entry);
    }
    listing.entries.push_back(std::move(entry));
}

bool listedByLsar(ArchiveType type) {
    switch (type) {
    case ArchiveType::Arc:
    case ArchiveType::ArcExe:
    case ArchiveType::Arj:
    case ArchiveType::ArjExe:
    case ArchiveType::Zoo:
    case ArchiveType::Ace:
    case ArchiveType::AceExe:
    case ArchiveType::Bh:
    case ArchiveType::BhExe:
        return true;
    default:
        return false;
    }
}

// Formats whose headers lie in the stream in order, so libarchive's header position is
// meaningful; tar, cpio and ar also store data as it is.
bool storesInOrder(int format) {
    const int base = format & ARCHIVE_FORMAT_BASE_MASK;
    return base == ARCHIVE_FORMAT_TAR || base == ARCHIVE_FORMAT_CPIO || base == ARCHIVE_FORMAT_AR ||
           base == ARCHIVE_FORMAT_LHA;
}

void listWithLibarchive(Bytes bytes, ArchiveType type, bool streamingZip, ArchiveListing& listing,
                        const ArchiveEntrySink& onEntry) {
    ScopedUtf8Locale utf8;
    ArchiveReader reader = newArchiveReader(type, streamingZip);
    archive* a = reader.get();
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        listing.error = Error{EINVAL, libarchiveError(a, "The archive cannot be read.")};
        return;
    }
    for (;;) {
        archive_entry* header = nullptr;
        const int status = archive_read_next_header(a, &header);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status < ARCHIVE_WARN) {
            listing.error = Error{EINVAL, libarchiveError(a, "The archive is damaged.")};
            break;
        }
        ArchiveEntry entry;
        setEntryPath(entry, libarchiveEntryPath(header),
                     archive_entry_filetype(header) == AE_IFDIR);
        if (archive_entry_size_is_set(header)) {
            entry.unpackedSize = static_cast<std::uint64_t>(archive_entry_size(header));
        }
        if (archive_entry_mtime_is_set(header)) {
            entry.modified = archive_entry_mtime(header);
        }
        if (const mode_t mode = archive_entry_mode(header); mode != 0) {
            setEntryAttributes(entry, dosAttributesFromMode(mode));
        }
        entry.encrypted = archive_entry_is_encrypted(header) != 0;
        const bool filtered = archive_filter_count(a) > 1;
        const int format = archive_format(a);
        if (filtered) {
            entry.method = archive_filter_name(a, 0);
        } else if (const char* name = archive_format_name(a)) {
            entry.method = name;
        }
        if (storesInOrder(format)) {
            entry.offset = static_cast<std::uint64_t>(archive_read_header_position(a));
            if (!filtered && (format & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_LHA) {
                entry.packedSize = entry.unpackedSize;
            }
        }
        add(listing, std::move(entry), onEntry);
        if (archive_read_data_skip(a) < ARCHIVE_WARN) {
            listing.error = Error{EINVAL, libarchiveError(a, "The archive is damaged.")};
            break;
        }
    }
}

void listGzip(Bytes bytes, std::string_view name, ArchiveListing& listing,
              const ArchiveEntrySink& onEntry) {
    ArchiveEntry entry;
    setEntryPath(entry, gzipContentName(name));
    setEntryAttributes(entry, DosArchive);
    entry.method = "gzip";
    entry.packedSize = bytes.size();
    if (bytes.size() >= 18) {
        // The trailer: CRC-32 and size modulo 2^32 of the (last member's) content.
        entry.crc32 = le32(bytes, bytes.size() - 8);
        entry.unpackedSize = le32(bytes, bytes.size() - 4);
        if (const std::uint32_t modified = le32(bytes, 4); modified != 0) {
            entry.modified = modified;
        }
    } else {
        listing.error = Error{EINVAL, "The gzip file is cut short."};
    }
    add(listing, std::move(entry), onEntry);
}

void listUu(Bytes bytes, ArchiveListing& listing, const ArchiveEntrySink& onEntry) {
    for (const UuBlock& block : decodeUuBlocks(bytes)) {
        if (block.name.empty()) {
            listing.error = Error{EINVAL, "A UU-encoded file has a name that cannot be used."};
            continue;
        }
        ArchiveEntry entry;
        setEntryPath(entry, block.name);
        setEntryAttributes(entry, dosAttributesFromMode(S_IFREG | (block.mode & 07777)));
        entry.packedSize = block.encodedSize;
        entry.unpackedSize = block.data.size();
        entry.offset = block.offset;
        entry.method = block.encoding;
        add(listing, std::move(entry), onEntry);
        if (block.damaged) {
            listing.error = Error{EINVAL, "The UU-encoded file \"" + block.name + "\" is damaged."};
            break;
        }
    }
}

void listBytes(Bytes bytes, std::string_view name, ArchiveListing& listing,
               const ArchiveEntrySink& onEntry) {
    const ArchiveType type = listing.type;
    if (isZipFamily(type)) {
        if (const auto end = findZipEnd(bytes)) {
            readZipDirectory(bytes, *end, listing, onEntry);
            if (end->multiDisk && !listing.error) {
                listing.error = Error{ENOTSUP, "The zip spans several disks."};
            }
            return;
        }
        listWithLibarchive(bytes, type, true, listing, onEntry);
        if (!listing.error) {
            listing.error = Error{EINVAL, "The zip has no central directory: it is cut short or "
                                          "damaged. Its entries were read one by one."};
        }
        return;
    }
    switch (type) {
    case ArchiveType::Unknown:
        listing.error = Error{EINVAL, "Not an archive of a known kind."};
        return;
    case ArchiveType::GZip:
        listGzip(bytes, name, listing, onEntry);
        return;
    case ArchiveType::Uue:
        listUu(bytes, listing, onEntry);
        return;
    default:
        break;
    }
    if (listedByLsar(type)) {
        listing.error = Error{ENOTSUP, "Archives of type " + std::string(archiveTypeName(type)) +
                                           " are listed by lsar, from a file."};
        return;
    }
    listWithLibarchive(bytes, type, false, listing, onEntry);
}

Error unreadable(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return Error{ENOENT, "Cannot open \"" + path.string() + "\": no such file."};
    }
    if (std::filesystem::is_directory(status)) {
        return Error{EISDIR, "Cannot open \"" + path.string() + "\": it is a folder."};
    }
    if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, error) == 0) {
        return Error{EINVAL, "\"" + path.string() + "\" is empty."};
    }
    return Error{EACCES, "Cannot read \"" + path.string() + "\"."};
}

} // namespace

std::string gzipContentName(std::string_view fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos) {
        fileName.remove_prefix(slash + 1);
    }
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(fileName) + ".out";
    }
    return std::string(fileName.substr(0, dot));
}

ArchiveListing listArchiveBytes(Bytes bytes, std::string_view nameForType,
                                const ArchiveEntrySink& onEntry) {
    ArchiveListing listing;
    listing.type = identifyArchiveBytes(bytes, nameForType);
    listBytes(bytes, nameForType, listing, onEntry);
    return listing;
}

ArchiveListing listArchive(const std::filesystem::path& archive, const ArchiveEntrySink& onEntry) {
    ArchiveListing listing;
    ImageMapping mapping;
    if (!MapImageFile(archive, mapping)) {
        listing.error = unreadable(archive);
        return listing;
    }
    const Bytes bytes(mapping.view, mapping.size);
    const std::string name = archive.filename().string();
    listing.type = identifyArchiveBytes(bytes, name);
    if (!listedByLsar(listing.type)) {
        listBytes(bytes, name, listing, onEntry);
        UnmapImageFile(mapping);
        return listing;
    }
    UnmapImageFile(mapping);
    ExternalListing external = listWithLsar(archive);
    for (ExternalEntry& entry : external.entries) {
        add(listing, std::move(entry.entry), onEntry);
    }
    listing.archiveComment = std::move(external.comment);
    listing.error = std::move(external.error);
    return listing;
}

} // namespace lumetra
