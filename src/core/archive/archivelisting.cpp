/*
 * Builds an ArchiveListing of an archive's entries, from a file or from bytes in memory.
 * listArchive opens the file and identifies its type, then tries the 7z tool for 7-Zip archives
 * and lsar for the types only it reads; everything else goes to listBytes. listBytes dispatches by
 * type: the zip central directory, the gzip trailer, in-memory UU decoding, the RAR and CAB
 * readers, or libarchive reading through SourceStream. Every entry passes through add, so a sink
 * sees entries as they are found. A failure is recorded in listing.error, and the entries found
 * before it stay in the listing.
 */
#include "core/archive/archivelisting.h"

#include "core/archive/bytesource.h"
#include "core/archive/cabdirectory.h"
#include "core/archive/externalarchiver.h"
#include "core/archive/lhaheader.h"
#include "core/archive/libarchivereader.h"
#include "core/archive/packedshare.h"
#include "core/archive/rardirectory.h"
#include "core/archive/uudecode.h"
#include "core/archive/zipdirectory.h"
#include "core/bytes/littleendian.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <system_error>

namespace lumetra {

namespace {

using Bytes = std::span<const std::uint8_t>;

// UU-encoded text is decoded in memory; no real one comes near this.
constexpr std::uint64_t MaxUuFileSize = std::uint64_t{1} << 30;

// The sink is called before the entry is moved into the listing, because after the move it would
// see an emptied entry.
void add(ArchiveListing& listing, ArchiveEntry&& entry, const ArchiveEntrySink& onEntry) {
    if (onEntry) {
        onEntry(entry);
    }
    listing.entries.push_back(std::move(entry));
}

// These types are read only by the external lsar, which needs a file path, so listBytes refuses
// them.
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
    // The mask drops libarchive's variant bits, so that for example every tar variant compares
    // equal to ARCHIVE_FORMAT_TAR.
    const int base = format & ARCHIVE_FORMAT_BASE_MASK;
    return base == ARCHIVE_FORMAT_TAR || base == ARCHIVE_FORMAT_CPIO || base == ARCHIVE_FORMAT_AR ||
           base == ARCHIVE_FORMAT_LHA;
}

// libarchive reads a file through the same reader as the rest of the listing, so it sees the
// size the archive was identified at; a file shorter than that is an error, not an early end.
class SourceStream {
public:
    // Holds a reference only: the ByteSource must outlive every libarchive call made on this
    // stream.
    explicit SourceStream(const ByteSource& source) : m_source(source) {}

    // The callbacks must be registered before archive_read_open1. The stream's own address is the
    // callback data, so it must not move or die while the reader uses it.
    int openIn(archive* a) {
        archive_read_set_read_callback(a, read);
        archive_read_set_skip_callback(a, skip);
        archive_read_set_seek_callback(a, seek);
        archive_read_set_callback_data(a, this);
        return archive_read_open1(a);
    }

private:
    static constexpr std::uint64_t BlockSize = 64 * 1024;

    static la_ssize_t read(archive* a, void* data, const void** buffer) {
        auto* stream = static_cast<SourceStream*>(data);
        const std::uint64_t size = stream->m_source.size();
        // The request is the bytes left, capped at BlockSize. The inner min keeps the subtraction
        // from wrapping. Example: with size 100000 and m_at 65536 it asks for 34464 bytes; at the
        // end it asks for 0, and a 0 return is libarchive's end of data.
        const std::uint64_t wanted = std::min(BlockSize, size - std::min(stream->m_at, size));
        const Bytes bytes = stream->m_source.view(stream->m_at, wanted, stream->m_block);
        // A short view means the file shrank after its size was taken. That is reported as fatal
        // so it is not mistaken for the end of the archive.
        if (bytes.size() != wanted) {
            archive_set_error(a, EIO, "The file became shorter while it was read.");
            return ARCHIVE_FATAL;
        }
        stream->m_at += bytes.size();
        *buffer = bytes.data();
        return static_cast<la_ssize_t>(bytes.size());
    }

    static la_int64_t skip(archive*, void* data, la_int64_t request) {
        auto* stream = static_cast<SourceStream*>(data);
        const std::uint64_t size = stream->m_source.size();
        // A negative request counts as 0, and a skip never passes the end. The count actually
        // skipped is returned, and libarchive accepts a short skip.
        const std::uint64_t skipped =
            std::min(static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)),
                     size - std::min(stream->m_at, size));
        stream->m_at += skipped;
        return static_cast<la_int64_t>(skipped);
    }

    static la_int64_t seek(archive*, void* data, la_int64_t offset, int whence) {
        auto* stream = static_cast<SourceStream*>(data);
        const auto size = static_cast<la_int64_t>(stream->m_source.size());
        // SEEK_END counts from the source's size. The result is clamped to 0..size: SEEK_SET with
        // -10 gives 0, and SEEK_END with +5 gives size.
        la_int64_t at = whence == SEEK_SET   ? offset
                        : whence == SEEK_CUR ? static_cast<la_int64_t>(stream->m_at) + offset
                                             : size + offset;
        at = std::clamp<la_int64_t>(at, 0, size);
        stream->m_at = static_cast<std::uint64_t>(at);
        return at;
    }

    const ByteSource& m_source;
    std::uint64_t m_at = 0;
    std::vector<std::uint8_t> m_block;
};

Error cancelledError() {
    return Error{ECANCELED, "Listing cancelled."};
}

// libarchive's own words, after ours: they name the damage but not that it is one. It reads
// no 7-Zip archive whose headers are encrypted, and says so only in words.
Error libarchiveFailure(archive* a, ArchiveType type, const char* what) {
    // Example: with what "The archive is damaged" and detail "Truncated", the message is "The
    // archive is damaged (Truncated)."; with no detail it simply ends with a period.
    const std::string detail = libarchiveError(a, "");
    // The 7-Zip case gets EACCES and the shared encrypted-names message instead of a damage
    // report.
    if (type == ArchiveType::SevenZip && detail.find("encrypted") != std::string::npos) {
        return Error{EACCES, EncryptedNamesMessage};
    }
    return Error{EINVAL, std::string(what) + (detail.empty() ? "." : " (" + detail + ").")};
}

void listWithLibarchive(const ByteSource& source, std::string_view name, ArchiveType type,
                        bool streamingZip, ArchiveListing& listing, const ArchiveEntrySink& onEntry,
                        const ListingCancelled& cancelled = {}) {
    ScopedUtf8Locale utf8;
    ArchiveReader reader = newArchiveReader(type, streamingZip);
    archive* a = reader.get();
    SourceStream stream(source);
    if (stream.openIn(a) != ARCHIVE_OK) {
        listing.error = libarchiveFailure(a, type, "The archive cannot be read");
        return;
    }
    for (;;) {
        // Cancellation is checked only between headers, never in the middle of one entry.
        if (cancelled && cancelled()) {
            listing.error = cancelledError();
            break;
        }
        archive_entry* header = nullptr;
        const int status = archive_read_next_header(a, &header);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (status < ARCHIVE_WARN) {
            listing.error = libarchiveFailure(a, type, "The archive is damaged");
            break;
        }
        ArchiveEntry entry;
        // A compressed file's raw stream has no name of its own (libarchive says "data"): it is
        // named after the file without its suffix, as extraction names it.
        setEntryPath(entry,
                     archive_format(a) == ARCHIVE_FORMAT_RAW ? gzipContentName(name)
                                                             : libarchiveEntryPath(header),
                     archive_entry_filetype(header) == AE_IFDIR);
        // Fields libarchive did not set stay nullopt rather than becoming 0.
        if (archive_entry_size_is_set(header)) {
            entry.unpackedSize = static_cast<std::uint64_t>(archive_entry_size(header));
        }
        if (archive_entry_mtime_is_set(header)) {
            entry.modified = archive_entry_mtime(header);
        }
        // A mode of 0 means the format carried none, so the default attributes are kept.
        if (const mode_t mode = archive_entry_mode(header); mode != 0) {
            setEntryAttributes(entry, dosAttributesFromMode(mode));
        }
        entry.encrypted = archive_entry_is_encrypted(header) != 0;
        // libarchive always has a final "none" filter, so a count above 1 means the archive is
        // compressed. Filter 0 then names that compression (gzip for a .tar.gz); otherwise the
        // format's name is the method.
        const bool filtered = archive_filter_count(a) > 1;
        const int format = archive_format(a);
        if (filtered) {
            entry.method = archive_filter_name(a, 0);
        } else if (const char* name = archive_format_name(a)) {
            entry.method = name;
        }
        // The header position is a real offset only in these formats. For uncompressed tar, cpio
        // and ar, the packed size equals the unpacked size.
        if (storesInOrder(format)) {
            entry.offset = static_cast<std::uint64_t>(archive_read_header_position(a));
            // The LHA header is read again at its offset to recover the fields libarchive does not
            // expose.
            if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_LHA) {
                // libarchive keeps an LHA header's packed size and CRC-16 to itself.
                if (const auto fields = readLhaHeader(source, *entry.offset)) {
                    entry.packedSize = fields->packedSize;
                    if (!entry.isDirectory) {
                        entry.crc16 = fields->crc16;
                    }
                }
            } else if (!filtered) {
                entry.packedSize = entry.unpackedSize;
            }
        }
        add(listing, std::move(entry), onEntry);
        // Skipping the data reaches the next header. A failure here ends the listing, keeping the
        // entry just added.
        if (archive_read_data_skip(a) < ARCHIVE_WARN) {
            listing.error = libarchiveFailure(a, type, "The archive is damaged");
            break;
        }
    }
}

// Produces exactly one entry, named after the file, with the whole file as its packed size.
void listGzip(const ByteSource& source, std::string_view name, ArchiveListing& listing,
              const ArchiveEntrySink& onEntry) {
    ArchiveEntry entry;
    setEntryPath(entry, gzipContentName(name));
    setEntryAttributes(entry, DosArchive);
    entry.method = "gzip";
    const std::uint64_t size = source.size();
    entry.packedSize = size;
    std::vector<std::uint8_t> headBuffer;
    std::vector<std::uint8_t> trailerBuffer;
    const Bytes head = source.view(0, 8, headBuffer);
    // The trailer: CRC-32 and size modulo 2^32 of the (last member's) content.
    const Bytes trailer = size >= 18 ? source.view(size - 8, 8, trailerBuffer) : Bytes();
    if (head.size() == 8 && trailer.size() == 8) {
        entry.crc32 = le32(trailer, 0);
        entry.unpackedSize = le32(trailer, 4);
        // Header bytes 4 to 7 are the gzip MTIME field, where 0 means no time is stored.
        if (const std::uint32_t modified = le32(head, 4); modified != 0) {
            entry.modified = modified;
        }
    } else {
        listing.error = Error{EINVAL, "The gzip file is cut short."};
    }
    add(listing, std::move(entry), onEntry);
}

void listUu(const ByteSource& source, ArchiveListing& listing, const ArchiveEntrySink& onEntry) {
    // The decoded files are held in memory anyway.
    if (source.size() > MaxUuFileSize) {
        listing.error = Error{EFBIG, "The UU-encoded file is too large to be read."};
        return;
    }
    std::vector<std::uint8_t> buffer;
    const Bytes bytes = source.view(0, source.size(), buffer);
    if (bytes.size() != source.size()) {
        listing.error = Error{EIO, "The file became shorter while it was read."};
        return;
    }
    for (const UuBlock& block : decodeUuBlocks(bytes)) {
        if (block.name.empty()) {
            // A block without a usable name sets the error but does not stop the loop; later
            // blocks are still listed.
            listing.error = Error{EINVAL, "A UU-encoded file has a name that cannot be used."};
            continue;
        }
        ArchiveEntry entry;
        setEntryPath(entry, block.name);
        // Only the permission bits of the stored mode are kept, and the entry is always a regular
        // file.
        setEntryAttributes(entry, dosAttributesFromMode(S_IFREG | (block.mode & 07777)));
        entry.packedSize = block.encodedSize;
        entry.unpackedSize = block.data.size();
        entry.offset = block.offset;
        entry.method = block.encoding;
        add(listing, std::move(entry), onEntry);
        // The damaged block is listed first and ends the loop. Anything after it is not trusted.
        if (block.damaged) {
            listing.error = Error{EINVAL, "The UU-encoded file \"" + block.name + "\" is damaged."};
            break;
        }
    }
}

void listBytes(const ByteSource& source, std::string_view name, ArchiveListing& listing,
               const ArchiveEntrySink& onEntry, const ListingCancelled& cancelled) {
    const ArchiveType type = listing.type;
    if (isZipFamily(type)) {
        if (const auto end = findZipEnd(source)) {
            readZipDirectory(source, *end, listing, onEntry);
            // The multi-disk error does not replace an error the directory reader already set.
            if (end->multiDisk && !listing.error) {
                listing.error = Error{ENOTSUP, "The zip spans several disks."};
            }
            return;
        }
        listWithLibarchive(source, name, type, true, listing, onEntry);
        // Even a clean streaming read gets this error, because entries read one by one may miss
        // what only the directory holds. If libarchive reported its own failure, that error is
        // kept.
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
        listGzip(source, name, listing, onEntry);
        return;
    case ArchiveType::Uue:
        listUu(source, listing, onEntry);
        return;
    case ArchiveType::Rar:
    case ArchiveType::RarExe:
        readRarDirectory(source, listing, onEntry);
        return;
    case ArchiveType::Cab:
        readCabDirectory(source, listing, onEntry);
        return;
    default:
        break;
    }
    // Only listArchiveBytes gets here with these types, because listArchive sends them to lsar
    // with the file.
    if (listedByLsar(type)) {
        listing.error = Error{ENOTSUP, "Archives of type " + std::string(archiveTypeName(type)) +
                                           " are listed by lsar, from a file."};
        return;
    }
    listWithLibarchive(source, name, type, false, listing, onEntry, cancelled);
}

// 7z's technical listing: packed size per solid block, CRC and method per entry. False when 7z
// could not read the archive for another reason than encrypted names; libarchive then says what
// it can.
bool listWith7zTool(const std::filesystem::path& archive, ArchiveListing& listing,
                    const ArchiveEntrySink& onEntry, const ListingCancelled& cancelled) {
    ExternalListing external = listWith7z(archive, {}, cancelled);
    // Returning false hands the archive to libarchive. An archive needing a password, or a cancel,
    // still counts as handled, with whatever 7z listed.
    if (external.error && !external.needsPassword && external.error->code != ECANCELED) {
        return false;
    }
    // Entries are grouped by solid block and their packed sizes summed per block. sharePackedSize
    // then divides each block's total among its members. Entries with no block keep their own
    // packed size.
    std::map<std::uint64_t, std::vector<ArchiveEntry*>> blocks;
    std::map<std::uint64_t, std::uint64_t> blockPacked;
    for (ExternalEntry& item : external.entries) {
        if (item.block) {
            blocks[*item.block].push_back(&item.entry);
            blockPacked[*item.block] += item.entry.packedSize.value_or(0);
        }
    }
    for (const auto& [block, members] : blocks) {
        sharePackedSize(members, blockPacked[block]);
    }
    for (ExternalEntry& item : external.entries) {
        add(listing, std::move(item.entry), onEntry);
    }
    // The error is taken only after all the entries have been added.
    listing.error = std::move(external.error);
    return true;
}

// Chooses the most specific reason, in order: missing (or status failed), a folder, an empty
// regular file; otherwise a read-permission error.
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

// Drops the folders and the last suffix: "a/b.tar.gz" gives "b.tar". A name with no dot, or only a
// leading one like ".profile", gets ".out" appended instead.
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

// Works only on the bytes: there is no cancel, no 7z tool, and no lsar, so the lsar types end with
// ENOTSUP.
ArchiveListing listArchiveBytes(Bytes bytes, std::string_view nameForType,
                                const ArchiveEntrySink& onEntry) {
    ArchiveListing listing;
    listing.type = identifyArchiveBytes(bytes, nameForType);
    listBytes(ByteSource(bytes), nameForType, listing, onEntry, {});
    return listing;
}

ArchiveListing listArchive(const std::filesystem::path& archive, const ArchiveEntrySink& onEntry,
                           const ListingCancelled& cancelled) {
    ArchiveListing listing;
    const auto file = openRegularFile(archive);
    // A missing, non-regular or empty file stops here, and unreadable gives the reason.
    if (!file || file->size() == 0) {
        listing.error = unreadable(archive);
        return listing;
    }
    const std::string name = archive.filename().string();
    listing.type = identifyArchiveIn(*file, name);
    // The 7z tool is tried first when installed. If it returns false, the 7-Zip archive falls
    // through to libarchive below.
    if (listing.type == ArchiveType::SevenZip && have7z() &&
        listWith7zTool(archive, listing, onEntry, cancelled)) {
        return listing;
    }
    if (!listedByLsar(listing.type)) {
        listBytes(ByteSource(*file), name, listing, onEntry, cancelled);
        return listing;
    }
    // Only lsar supplies an archive comment. Its entries and error are taken over as given.
    ExternalListing external = listWithLsar(archive, cancelled);
    for (ExternalEntry& entry : external.entries) {
        add(listing, std::move(entry.entry), onEntry);
    }
    listing.archiveComment = std::move(external.comment);
    listing.error = std::move(external.error);
    return listing;
}

} // namespace lumetra
