#include "core/archive/archiveextractor.h"

#include "core/archive/archivelisting.h"
#include "core/archive/archivepath.h"
#include "core/archive/bytesource.h"
#include "core/archive/externalarchiver.h"
#include "core/archive/externalextraction.h"
#include "core/archive/extractionsession.h"
#include "core/archive/libarchivereader.h"
#include "core/archive/uudecode.h"
#include "core/archive/zipdirectory.h"
#include "core/exe/imagefile.h"
#include "core/io/atomicfile.h"
#include "core/io/threadworkingfolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unordered_set>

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

// libarchive says so only in words: "encrypted", "Encrypted headers", "RAR encryption".
bool mentionsEncryption(std::string_view message) {
    return message.find("ncrypt") != std::string_view::npos;
}

// Full disks and quotas fail every entry after the first: the extraction stops there.
bool diskIsFull(int code) {
    return code == ENOSPC || code == EDQUOT;
}

std::string writeError(archive* writer) {
    const int code = archive_errno(writer);
    if (code > 0) {
        return "Cannot write the file: " + std::generic_category().message(code) + ".";
    }
    return libarchiveError(writer, "Cannot write the file.");
}

const Error DiskFull{ENOSPC, "The disk is full: the extraction stopped."};

struct WriterFree {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

// What libarchive's passphrase callback needs: whom to ask, for which entry.
struct PasswordContext {
    ExtractionSession* session = nullptr;
    std::string entry;
    std::optional<std::string> answer; // the last one given; libarchive asks only when all failed
    std::string refusal;               // why no more are asked for this entry
};

// libarchive asks until it gets none: a cancelled question, or the password that just failed
// given again (an answer that never changes must not loop for ever), ends the entry.
const char* passphraseCallback(archive*, void* data) {
    auto* context = static_cast<PasswordContext*>(data);
    if (!context->refusal.empty()) {
        return nullptr;
    }
    const auto answer = context->session->askPassword(context->entry);
    if (!answer || answer == context->answer) {
        context->refusal = answer ? "Wrong password." : "No password given.";
        return nullptr;
    }
    context->answer = answer;
    return context->answer->c_str();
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
            if (m_namesEncrypted) {
                extractWithEncryptedNames();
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
            m_relativeNames = inTarget.active();
            openWriter();
            entries();
            // Folder times and modes are set on close, still inside the target.
            m_writer.reset();
        }
        if (m_namesEncrypted) {
            extractWithEncryptedNames();
        } else if (m_restByTool && !m_session.stopped()) {
            // libarchive stopped reading at an encrypted entry it did not see coming.
            extractExternally(m_session, m_archive, m_type, {}, m_handled);
        } else if (!m_deferred.empty() && !m_session.stopped()) {
            // Encrypted 7-Zip or RAR entries, which libarchive cannot decrypt.
            extractExternally(m_session, m_archive, m_type, m_deferred);
        }
    }

private:
    // A fresh writer also after a failed entry, which leaves libarchive's writer failing every
    // later one.
    void openWriter() {
        m_writer.reset(archive_write_disk_new());
        archive_write_disk_set_options(m_writer.get(), diskFlags(m_relativeNames));
    }

    // An entry the writer failed: reported with the reason, no piece of it left.
    void writeFailed(const std::string& path, const std::string& relative, const std::string& error,
                     bool diskFull) {
        m_session.target().removeFile(relative);
        m_session.failed(path, false, error);
        if (diskFull) {
            m_session.stop(DiskFull);
        }
        openWriter();
    }

    void defer(const std::string& path) {
        m_deferred.push_back(path);
        m_handled.erase(path);
    }

    // 7z reads such 7-Zip archives with the password on its standard input. lsar cannot list
    // anything else whose names are encrypted without the password in its arguments.
    void extractWithEncryptedNames() {
        if (m_type == ArchiveType::SevenZip) {
            extractExternally(m_session, m_archive, m_type);
            return;
        }
        m_session.stop(Error{EACCES, "The names in this archive are encrypted. That encryption "
                                     "cannot be opened here."});
    }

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
        if (mentionsEncryption(message)) {
            m_namesEncrypted = true;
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
            if (m_session.cancelled() || m_session.stopped() || m_restByTool) {
                return;
            }
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(m_reader, &entry);
            if (status == ARCHIVE_EOF) {
                return;
            }
            if (status < ARCHIVE_WARN) {
                const std::string message = libarchiveError(m_reader, "The archive is damaged.");
                if (!m_seenEntry) {
                    openFailed();
                } else if (!decryptsData() && mentionsEncryption(message)) {
                    // It stopped at encrypted data it cannot read: the tool does the rest.
                    m_restByTool = true;
                } else {
                    m_session.stop(Error{EINVAL, message});
                }
                return;
            }
            if (!m_seenEntry &&
                (archive_format(m_reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_MTREE) {
                // An mtree file describes files of this computer rather than holding any.
                m_session.unsupported();
                return;
            }
            m_seenEntry = true;
            reportPosition();
            extractEntry(entry);
        }
    }

    void extractEntry(archive_entry* entry) {
        // A compressed file's raw stream has no name of its own (libarchive says "data"): it is
        // named after the file without its suffix, as the listing names it.
        const bool raw = archive_format(m_reader) == ARCHIVE_FORMAT_RAW;
        const std::string path =
            raw ? gzipContentName(m_archive.filename().string()) : libarchiveEntryPath(entry);
        const auto type = archive_entry_filetype(entry);
        const bool isDirectory = type == AE_IFDIR;
        if (!m_session.selected(path)) {
            return;
        }
        m_handled.insert(path);
        const std::string relative = m_session.destination(path, isDirectory);
        if (relative.empty()) {
            return;
        }
        if (archive_entry_is_data_encrypted(entry) && !decryptsData()) {
            defer(path);
            return;
        }
        const auto decision = m_session.decide(path, relative, isDirectory, type == AE_IFLNK);
        if (decision != ExtractionSession::Decision::Write) {
            if (decision == ExtractionSession::Decision::Skip && !isDirectory && m_totalBytes) {
                m_doneBytes += static_cast<std::uint64_t>(archive_entry_size(entry));
            }
            return;
        }
        // Made here, so that a file standing where a folder belongs fails the entry instead of
        // being replaced by libarchive without a question.
        if (const Status folders = m_session.target().makeFolders(relative, false); !folders) {
            m_session.failed(path, false, folders.error().message);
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
        m_password.refusal.clear();

        if (archive_write_header(m_writer.get(), entry) < ARCHIVE_WARN) {
            writeFailed(path, relative, libarchiveError(m_writer.get(), "Cannot create the file."),
                        false);
            return;
        }
        const bool isFile = type == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
        const Copy copy = isFile ? copyData() : Copy{};
        if (archive_write_finish_entry(m_writer.get()) < ARCHIVE_WARN &&
            copy.outcome == Outcome::Done) {
            writeFailed(path, relative, writeError(m_writer.get()),
                        diskIsFull(archive_errno(m_writer.get())));
            return;
        }
        switch (copy.outcome) {
        case Outcome::Done:
            m_session.succeeded(path);
            return;
        case Outcome::Cancelled:
            m_session.target().removeFile(relative);
            return;
        case Outcome::WriteFailed:
            writeFailed(path, relative, copy.error, copy.diskFull);
            return;
        case Outcome::Failed:
        case Outcome::Fatal:
            m_session.target().removeFile(relative);
            if (!decryptsData() && mentionsEncryption(copy.error)) {
                defer(path);
                // After a fatal error the reader reads nothing more: the tool does the rest.
                m_restByTool = copy.outcome == Outcome::Fatal;
                return;
            }
            m_session.failed(path, copy.crcFailed,
                             m_password.refusal.empty() ? copy.error : m_password.refusal);
            if (copy.outcome == Outcome::Fatal) {
                m_session.stop(Error{EIO, copy.error});
            }
            return;
        }
    }

    // Failed and Fatal: reading the entry failed (Fatal: the reader too).
    enum class Outcome { Done, Failed, Fatal, WriteFailed, Cancelled };
    struct Copy {
        Outcome outcome = Outcome::Done;
        bool crcFailed = false;
        bool diskFull = false;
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
                if (archive_write_data_block(m_writer.get(), block, size, offset) < ARCHIVE_OK) {
                    copy.outcome = Outcome::WriteFailed;
                    copy.error = writeError(m_writer.get());
                    copy.diskFull = diskIsFull(archive_errno(m_writer.get()));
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
    std::unique_ptr<archive, WriterFree> m_writer;
    bool m_relativeNames = false;
    std::string m_prefix;
    PasswordContext m_password;
    std::optional<std::uint64_t> m_totalBytes;
    std::uint64_t m_doneBytes = 0;
    std::uint64_t m_fileSize = 0;
    std::vector<std::string> m_deferred;
    std::unordered_set<std::string> m_handled; // entries dealt with here, not by a tool
    bool m_restByTool = false;
    bool m_seenEntry = false;
    bool m_namesEncrypted = false;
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
    case ArchiveType::Other:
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
