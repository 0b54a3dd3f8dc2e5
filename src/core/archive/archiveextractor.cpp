#include "core/archive/archiveextractor.h"

#include "core/archive/archivelisting.h"
#include "core/archive/archivepath.h"
#include "core/archive/bytesource.h"
#include "core/archive/externalarchiver.h"
#include "core/archive/externalextraction.h"
#include "core/archive/extractionsession.h"
#include "core/archive/libarchivereader.h"
#include "core/io/threadworkingfolder.h"
#include "core/archive/uudecode.h"
#include "core/archive/zipdirectory.h"
#include "core/exe/imagefile.h"
#include "core/io/atomicfile.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace lumetra {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ReadBlockSize = 1 << 20;

bool extractedByUnar(ArchiveType type) {
    switch (type) {
    case ArchiveType::Arc:
    case ArchiveType::ArcExe:
    case ArchiveType::Arj:
    case ArchiveType::ArjExe:
    case ArchiveType::Zoo:
        return true;
    default:
        return false;
    }
}

bool mentionsChecksum(std::string_view message) {
    for (const std::string_view word : {"CRC", "crc", "checksum", "Checksum"}) {
        if (message.find(word) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// What libarchive's passphrase callback needs: whom to ask, for which entry.
struct PasswordContext {
    ExtractionSession* session = nullptr;
    std::string entry;
    std::string answer;
    bool refused = false; // the user cancelled for this entry
};

const char* passphraseCallback(archive*, void* data) {
    auto* context = static_cast<PasswordContext*>(data);
    if (context->refused) {
        return nullptr;
    }
    const auto answer = context->session->askPassword(context->entry);
    if (!answer) {
        context->refused = true;
        return nullptr;
    }
    context->answer = *answer;
    return context->answer.c_str();
}

// The unpacked size of the selected zip entries, from the central directory; nullopt when it
// cannot be read (progress then follows the position in the file).
std::optional<std::uint64_t> zipTotal(const fs::path& archive, const ExtractionSession& session) {
    const auto file = openRegularFile(archive);
    if (!file) {
        return std::nullopt;
    }
    const ByteSource bytes(*file);
    std::optional<std::uint64_t> total;
    if (const auto end = findZipEnd(bytes)) {
        ArchiveListing listing;
        readZipDirectory(bytes, *end, listing, {});
        total = 0;
        for (const ArchiveEntry& entry : listing.entries) {
            if (!entry.isDirectory && session.selected(entry.path)) {
                *total += entry.unpackedSize.value_or(0);
            }
        }
    }
    return total;
}

class LibarchiveExtraction {
public:
    LibarchiveExtraction(ExtractionSession& session, const fs::path& archive, ArchiveType type)
        : m_session(session), m_archive(archive), m_type(type) {}

    void run() {
        ScopedUtf8Locale utf8;
        if (isZipFamily(m_type)) {
            m_totalBytes = zipTotal(m_archive, m_session);
        }
        std::error_code error;
        m_fileSize = fs::file_size(m_archive, error);
        ArchiveReader reader = newArchiveReader(m_type);
        m_reader = reader.get();
        m_password.session = &m_session;
        archive_read_set_passphrase_callback(m_reader, &m_password, passphraseCallback);
        if (archive_read_open_filename(m_reader, m_archive.c_str(), ReadBlockSize) != ARCHIVE_OK) {
            openFailed();
            if (m_wholeByUnar) {
                extractExternally(m_session, m_archive, m_type);
            }
            return;
        }
        {
            // libarchive's checks work on names relative to the working folder.
            ThreadWorkingFolder inTarget(m_session.target().fd());
            if (!inTarget.active()) {
                // Without a working folder of its own the thread writes by absolute names, and
                // libarchive's link check must not meet a link in the target's own path.
                const fs::path real = fs::canonical(m_session.target().path(), error);
                if (error || real.empty()) {
                    m_session.stop(Error{error.value(), "Cannot resolve the target folder."});
                    return;
                }
                m_prefix = real.string() + "/";
            }
            std::unique_ptr<archive, WriterFree> writer(archive_write_disk_new());
            m_writer = writer.get();
            archive_write_disk_set_options(m_writer, diskFlags(inTarget.active()));
            entries();
            // Folder times and modes are set on close, still inside the target.
            archive_write_close(m_writer);
        }
        if (m_wholeByUnar) {
            extractExternally(m_session, m_archive, m_type);
        } else if (!m_deferred.empty() && !m_session.stopped()) {
            // Encrypted 7-Zip or RAR entries, which libarchive cannot decrypt.
            extractExternally(m_session, m_archive, m_type, m_deferred);
        }
    }

private:
    int diskFlags(bool relativeNames) const {
        // No ARCHIVE_EXTRACT_PERM: modes follow the umask (and lose setuid and setgid anyway).
        int flags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS;
        if (relativeNames) {
            flags |= ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
        }
        if (m_session.options().dateAttribute != DateAttribute::SystemDate) {
            flags |= ARCHIVE_EXTRACT_TIME;
        }
        return flags;
    }

    // libarchive 3.6 decrypts zips only, though its 7-Zip reader claims more.
    bool decryptsData() const {
        return (archive_format(m_reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
    }

    void openFailed() {
        const std::string message = libarchiveError(m_reader, "The archive cannot be read.");
        // Archives with encrypted names: libarchive cannot even list them.
        if (message.find("encrypted") != std::string::npos) {
            m_wholeByUnar = true;
            return;
        }
        m_session.stop(Error{EINVAL, message});
    }

    void reportPosition() {
        if (m_totalBytes) {
            if (*m_totalBytes > 0) {
                m_session.progress(static_cast<int>(m_doneBytes * 100 / *m_totalBytes));
            }
        } else if (m_fileSize > 0) {
            const auto position = static_cast<std::uint64_t>(archive_filter_bytes(m_reader, -1));
            m_session.progress(static_cast<int>(std::min(position, m_fileSize) * 100 / m_fileSize));
        }
    }

    void entries() {
        for (;;) {
            if (m_session.cancelled() || m_session.stopped()) {
                return;
            }
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(m_reader, &entry);
            if (status == ARCHIVE_EOF) {
                return;
            }
            if (status < ARCHIVE_WARN) {
                if (!m_seenEntry) {
                    openFailed();
                } else {
                    m_session.stop(
                        Error{EINVAL, libarchiveError(m_reader, "The archive is damaged.")});
                }
                return;
            }
            m_seenEntry = true;
            reportPosition();
            extractEntry(entry);
        }
    }

    void extractEntry(archive_entry* entry) {
        // A gzip file's raw stream has no name of its own: it is named after the file.
        const std::string path = m_type == ArchiveType::GZip
                                     ? gzipContentName(m_archive.filename().string())
                                     : libarchiveEntryPath(entry);
        const auto type = archive_entry_filetype(entry);
        const bool isDirectory = type == AE_IFDIR;
        if (!m_session.selected(path)) {
            return;
        }
        const std::string relative = m_session.destination(path, isDirectory);
        if (relative.empty()) {
            return;
        }
        if (archive_entry_is_data_encrypted(entry) && !decryptsData()) {
            m_deferred.push_back(path);
            return;
        }
        const auto decision = m_session.decide(path, relative, isDirectory, type == AE_IFLNK);
        if (decision != ExtractionSession::Decision::Write) {
            if (decision == ExtractionSession::Decision::Skip && !isDirectory && m_totalBytes) {
                m_doneBytes += static_cast<std::uint64_t>(archive_entry_size(entry));
            }
            return;
        }
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            const std::string linked = normalizeEntryPath(hardlink);
            const std::string linkedRelative = m_session.destination(linked, false);
            if (!isSafeEntryPath(linked) || !isSafeEntryPath(linkedRelative) ||
                m_session.target().passesSymlink(linkedRelative, true)) {
                m_session.refuse(path, "Refused: the hard link points outside the target folder.");
                return;
            }
            archive_entry_set_hardlink(entry, (m_prefix + linkedRelative).c_str());
        }
        archive_entry_set_pathname(entry, (m_prefix + relative).c_str());
        archive_entry_set_perm(entry, archive_entry_perm(entry) & ~mode_t{06000});
        if (m_session.options().dateAttribute == DateAttribute::MaxFileDate) {
            const time_t now = std::time(nullptr);
            if (!archive_entry_mtime_is_set(entry) || archive_entry_mtime(entry) < now) {
                archive_entry_set_mtime(entry, now, 0);
            }
        }
        m_password.entry = path;
        m_password.refused = false;

        if (archive_write_header(m_writer, entry) < ARCHIVE_WARN) {
            m_session.failed(path, false, libarchiveError(m_writer, "Cannot create the file."));
            return;
        }
        const bool isFile = type == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
        const Copy copy = isFile ? copyData() : Copy{};
        const int finished = archive_write_finish_entry(m_writer);
        if (copy.outcome == Outcome::Done && finished < ARCHIVE_WARN) {
            m_session.failed(path, false, libarchiveError(m_writer, "Cannot write the file."));
            m_session.target().removeFile(relative);
            return;
        }
        switch (copy.outcome) {
        case Outcome::Done:
            m_session.succeeded(path);
            return;
        case Outcome::Cancelled:
            m_session.target().removeFile(relative);
            return;
        case Outcome::Failed:
        case Outcome::Fatal:
            m_session.target().removeFile(relative);
            if (!decryptsData() && copy.error.find("encrypted") != std::string::npos) {
                m_deferred.push_back(path);
                return;
            }
            m_session.failed(path, copy.crcFailed,
                             m_password.refused ? "No password given." : copy.error);
            if (copy.outcome == Outcome::Fatal) {
                m_session.stop(Error{EIO, copy.error});
            }
            return;
        }
    }

    enum class Outcome { Done, Failed, Fatal, Cancelled };
    struct Copy {
        Outcome outcome = Outcome::Done;
        bool crcFailed = false;
        std::string error;
    };

    Copy copyData() {
        Copy copy;
        for (;;) {
            if (m_session.cancelled()) {
                copy.outcome = Outcome::Cancelled;
                return copy;
            }
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            const int status = archive_read_data_block(m_reader, &block, &size, &offset);
            if (status == ARCHIVE_EOF) {
                return copy;
            }
            if (status < ARCHIVE_OK) {
                // A warning comes with the last block (zips check their CRC there); it still
                // means the data is wrong.
                copy.error = libarchiveError(m_reader, "The entry is damaged.");
                copy.crcFailed = mentionsChecksum(copy.error);
                copy.outcome = status == ARCHIVE_FATAL ? Outcome::Fatal : Outcome::Failed;
                if (status < ARCHIVE_WARN) {
                    return copy;
                }
            }
            if (size > 0) {
                if (archive_write_data_block(m_writer, block, size, offset) < ARCHIVE_OK) {
                    copy.outcome = Outcome::Failed;
                    copy.error = libarchiveError(m_writer, "Cannot write the file.");
                    return copy;
                }
                m_doneBytes += size;
                reportPosition();
            }
        }
    }

    ExtractionSession& m_session;
    const fs::path& m_archive;
    ArchiveType m_type;
    archive* m_reader = nullptr;
    archive* m_writer = nullptr;
    std::string m_prefix;
    PasswordContext m_password;
    std::optional<std::uint64_t> m_totalBytes;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_fileSize = 0;
    std::vector<std::string> m_deferred;
    bool m_seenEntry = false;
    bool m_wholeByUnar = false;
};

void extractUu(ExtractionSession& session, const fs::path& archive) {
    const auto bytes = ReadImageFile(archive);
    if (!bytes) {
        session.stop(Error{EIO, "Cannot read \"" + archive.string() + "\"."});
        return;
    }
    const std::vector<UuBlock> blocks = decodeUuBlocks(*bytes);
    std::size_t done = 0;
    for (const UuBlock& block : blocks) {
        if (session.cancelled()) {
            return;
        }
        ++done;
        if (block.name.empty()) {
            session.refuse("(unnamed)", "Refused: the encoded file's name cannot be used.");
            continue;
        }
        if (!session.selected(block.name)) {
            continue;
        }
        const auto decision = session.decide(block.name, block.name, false, false);
        if (decision == ExtractionSession::Decision::Stop) {
            return;
        }
        if (decision != ExtractionSession::Decision::Write) {
            continue;
        }
        if (block.damaged) {
            session.failed(block.name, false, "The encoded data is damaged.");
            continue;
        }
        const Status written = writeFileAtomically(
            session.target().path() / block.name,
            {reinterpret_cast<const char*>(block.data.data()), block.data.size()},
            ExistingEntry::ReplaceEntry);
        written ? session.succeeded(block.name)
                : session.failed(block.name, false, written.error().message);
        session.progress(static_cast<int>(done * 100 / blocks.size()));
    }
    if (blocks.empty()) {
        session.stop(Error{EINVAL, "The file holds no UU-encoded data."});
    }
}

} // namespace

bool canExtract(ArchiveType type) {
    switch (type) {
    case ArchiveType::Zip:
    case ArchiveType::ZipExe:
    case ArchiveType::Jar:
    case ArchiveType::Rar:
    case ArchiveType::RarExe:
    case ArchiveType::Cab:
    case ArchiveType::Lha:
    case ArchiveType::LhaExe:
    case ArchiveType::Lzh:
    case ArchiveType::LzhExe:
    case ArchiveType::Tar:
    case ArchiveType::GZip:
    case ArchiveType::TarGZip:
    case ArchiveType::Uue:
    case ArchiveType::SevenZip:
        return true;
    case ArchiveType::Arc:
    case ArchiveType::ArcExe:
    case ArchiveType::Arj:
    case ArchiveType::ArjExe:
    case ArchiveType::Zoo: {
        static const bool installed = haveExternalArchiver();
        return installed;
    }
    default:
        return false;
    }
}

ExtractResult extractArchive(const fs::path& archive, const ExtractOptions& options,
                             const ExtractEvents& events) {
    ExtractResult result;
    std::error_code error;
    if (!fs::is_regular_file(archive, error)) {
        result.error = Error{ENOENT, "Cannot open \"" + archive.string() + "\": no such file."};
        return result;
    }
    const ArchiveType type = identifyArchive(archive);
    if (!canExtract(type)) {
        result.unsupported = true;
        return result;
    }
    // The working folder changes while libarchive writes: relative names must not.
    const fs::path absoluteArchive = fs::absolute(archive, error);
    ExtractOptions absoluteOptions = options;
    absoluteOptions.targetFolder = fs::absolute(options.targetFolder, error);
    auto target = ExtractionTarget::open(absoluteOptions.targetFolder);
    if (!target) {
        result.error = target.error();
        return result;
    }
    ExtractionSession session(absoluteOptions, events, result, *target);
    session.progress(0);
    if (type == ArchiveType::Uue) {
        extractUu(session, absoluteArchive);
    } else if (extractedByUnar(type)) {
        extractExternally(session, absoluteArchive, type);
    } else {
        LibarchiveExtraction(session, absoluteArchive, type).run();
    }
    if (!session.stopped()) {
        session.progress(100);
    }
    return result;
}

} // namespace lumetra
