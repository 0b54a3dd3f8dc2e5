#include "core/archive/externalextraction.h"

#include "core/archive/crc32.h"
#include "core/archive/externalarchiver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_set>

namespace lumetra {

namespace {

namespace fs = std::filesystem;

// unar runs are split so that progress moves and cancelling is heard between them; not for
// solid archives, where each run would unpack the shared blocks again, nor for 7z, which always
// unpacks the whole archive.
constexpr int Batches = 20;

struct Planned {
    int index = 0;
    std::string path;
    std::string relative;
    std::optional<std::uint64_t> size;
    std::optional<std::uint32_t> crc;
    std::optional<std::int64_t> modified;
    bool encrypted = false;
    bool isLink = false;
};

// A private folder inside the target, removed with everything in it.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& target) {
        std::string pattern = (target / ".lumetra-extract-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~StagingFolder() {
        std::error_code ignored;
        if (!m_path.empty()) {
            fs::remove_all(m_path, ignored);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::optional<std::uint32_t> fileCrc(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return std::nullopt;
    }
    std::uint32_t crc = 0;
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        crc = crc32Update(crc, {buffer.data(), static_cast<std::size_t>(got)});
    }
    ::close(fd);
    return crc;
}

// Empties the staging folder between runs, so that a run meets nothing an earlier one left.
void clearFolder(const fs::path& folder) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        fs::remove_all(item.path(), ignored);
    }
}

// "Encrypted RAR archives ...": the type's name without "Exe", in capitals.
std::string encryptedRefusal(ArchiveType type) {
    std::string name(archiveTypeName(type));
    if (name.ends_with("Exe")) {
        name.resize(name.size() - 3);
    }
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return "Encrypted " + name + " archives cannot be extracted by this version.";
}

// Where the tool put the entry: under its own path, or with the folders flattened into the name
// as unar does for some ARJ archives.
std::optional<fs::path> stagedFile(const fs::path& staging, const Planned& entry) {
    std::string flat = entry.path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    for (const fs::path& candidate : {staging / entry.path, staging / flat}) {
        std::error_code error;
        if (fs::symlink_status(candidate, error).type() != fs::file_type::not_found && !error) {
            return candidate;
        }
    }
    return std::nullopt;
}

enum class Check { Good, Missing, Wrong };

// Whether unar wrote what lsar promised: a link for a link, else a file of the right size and
// CRC-32.
Check checkStaged(const fs::path& staged, const Planned& entry) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(staged, error);
    if (error) {
        return Check::Missing;
    }
    if (entry.isLink) {
        return fs::is_symlink(status) ? Check::Good : Check::Wrong;
    }
    if (!fs::is_regular_file(status)) {
        return Check::Wrong;
    }
    if (entry.size && fs::file_size(staged, error) != *entry.size) {
        return Check::Wrong;
    }
    if (entry.crc && fileCrc(staged) != entry.crc) {
        return Check::Wrong;
    }
    return Check::Good;
}

void setTimes(const ExtractionSession& session, const Planned& entry) {
    const DateAttribute date = session.options().dateAttribute;
    if (date == DateAttribute::FileDate) {
        return; // unar set the entry's date
    }
    const std::int64_t now = std::time(nullptr);
    timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    if (date == DateAttribute::MaxFileDate && entry.modified && *entry.modified > now) {
        times[1] = {static_cast<time_t>(*entry.modified), 0};
    }
    ::utimensat(session.target().fd(), entry.relative.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Moves a checked file from the staging folder to its place.
void place(ExtractionSession& session, const fs::path& staged, const Planned& entry) {
    const ExtractionTarget& target = session.target();
    if (const Status folders = target.makeFolders(entry.relative, false); !folders) {
        session.failed(entry.path, false, folders.error().message);
        return;
    }
    if (target.passesSymlink(entry.relative, !entry.isLink)) {
        session.refuse(entry.path, "Refused: the path goes through a symbolic link.");
        return;
    }
    if (::renameat(AT_FDCWD, staged.c_str(), target.fd(), entry.relative.c_str()) != 0) {
        session.failed(entry.path, false, std::generic_category().message(errno));
        return;
    }
    if (!entry.isLink) {
        struct stat status {};
        if (::fstatat(target.fd(), entry.relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && (status.st_mode & 06000) != 0) {
            ::fchmodat(target.fd(), entry.relative.c_str(), status.st_mode & 01777, 0);
        }
    }
    setTimes(session, entry);
    session.succeeded(entry.path);
}

} // namespace

void extractExternally(ExtractionSession& session, const fs::path& archive, ArchiveType type,
                       const std::vector<std::string>& only) {
    const bool sevenZip = type == ArchiveType::SevenZip;
    if (!sevenZip && !only.empty()) {
        // Only encrypted entries come here, and unar would take the password in its arguments.
        for (const std::string& path : only) {
            session.failed(path, false, encryptedRefusal(type));
        }
        return;
    }
    if (sevenZip ? !have7z() : !haveExternalArchiver()) {
        const std::string why = sevenZip ? "Extracting this needs 7z (Debian package p7zip-full)."
                                         : "Extracting this needs unar (Debian package unar).";
        if (only.empty()) {
            session.stop(Error{ENOTSUP, why});
        }
        for (const std::string& path : only) {
            session.failed(path, false, why);
        }
        return;
    }
    const auto cancelled = [&session] { return session.cancelled(); };
    std::string password;
    ExternalListing listing =
        sevenZip ? listWith7z(archive, password, cancelled) : listWithLsar(archive, cancelled);
    while (listing.needsPassword) {
        const auto answer = session.askPassword(archive.filename().string());
        if (!answer) {
            session.stop(Error{EACCES, "The archive's names are encrypted; no password."});
            return;
        }
        password = *answer;
        listing = listWith7z(archive, password, cancelled);
    }
    if (session.stopped()) {
        return;
    }
    if (listing.entries.empty() && listing.error) {
        session.stop(*listing.error);
        return;
    }

    const std::unordered_set<std::string> wanted(only.begin(), only.end());
    std::vector<Planned> plan;
    std::uint64_t totalBytes = 0;
    for (const ExternalEntry& external : listing.entries) {
        const ArchiveEntry& entry = external.entry;
        if ((!wanted.empty() && wanted.count(entry.path) == 0) || !session.selected(entry.path)) {
            continue;
        }
        const std::string relative = session.destination(entry.path, entry.isDirectory);
        if (relative.empty()) {
            continue;
        }
        if (entry.encrypted && !sevenZip) {
            session.failed(entry.path, false, encryptedRefusal(type));
            continue;
        }
        const auto decision =
            session.decide(entry.path, relative, entry.isDirectory, external.isLink);
        if (decision == ExtractionSession::Decision::Stop) {
            return;
        }
        if (decision != ExtractionSession::Decision::Write) {
            continue;
        }
        if (entry.isDirectory) {
            const Status made = session.target().makeFolders(relative, true);
            made ? session.succeeded(entry.path)
                 : session.failed(entry.path, false, made.error().message);
            continue;
        }
        plan.push_back({external.index, entry.path, relative, entry.unpackedSize, entry.crc32,
                        entry.modified, entry.encrypted, external.isLink});
        totalBytes += entry.unpackedSize.value_or(0);
    }

    StagingFolder staging(session.target().path());
    if (staging.path().empty()) {
        session.stop(Error{errno, "Cannot create a working folder in the target folder."});
        return;
    }
    const std::uint64_t batchBytes = listing.solid || sevenZip
                                         ? totalBytes + 1
                                         : std::max<std::uint64_t>(1, totalBytes / Batches);
    const std::string missing =
        std::string(sevenZip ? "7z" : "unar") + " could not extract the entry.";
    std::uint64_t doneBytes = 0;
    bool passwordRefused = false;
    for (std::size_t first = 0; first < plan.size() && !session.stopped();) {
        std::size_t end = first;
        std::uint64_t bytes = 0;
        while (end < plan.size() && (end == first || bytes < batchBytes)) {
            bytes += plan[end].size.value_or(0);
            ++end;
        }
        std::vector<Planned> pending(plan.begin() + static_cast<std::ptrdiff_t>(first),
                                     plan.begin() + static_cast<std::ptrdiff_t>(end));
        first = end;
        bool askFirst = password.empty();
        while (!pending.empty() && !session.stopped()) {
            const auto encrypted = std::find_if(pending.begin(), pending.end(),
                                                [](const Planned& p) { return p.encrypted; });
            if (encrypted != pending.end() && askFirst) {
                std::optional<std::string> answer;
                if (!passwordRefused) {
                    answer = session.askPassword(encrypted->path);
                }
                if (!answer) {
                    // Cancelled: the encrypted entries fail, the others go on.
                    passwordRefused = true;
                    std::vector<Planned> plain;
                    for (const Planned& entry : pending) {
                        if (entry.encrypted) {
                            session.failed(entry.path, false, "No password given.");
                        } else {
                            plain.push_back(entry);
                        }
                    }
                    pending = std::move(plain);
                    if (pending.empty()) {
                        break;
                    }
                } else {
                    password = *answer;
                }
            }
            clearFolder(staging.path());
            if (sevenZip) {
                run7z(archive, staging.path(), password, cancelled);
            } else {
                std::vector<int> indexes;
                for (const Planned& entry : pending) {
                    indexes.push_back(entry.index);
                }
                runUnar(archive, staging.path(), indexes, cancelled);
            }
            if (session.stopped()) {
                return;
            }
            std::vector<Planned> retry;
            for (const Planned& entry : pending) {
                const auto staged = stagedFile(staging.path(), entry);
                const Check check = staged ? checkStaged(*staged, entry) : Check::Missing;
                if (check == Check::Good) {
                    place(session, *staged, entry);
                    continue;
                }
                if (staged) {
                    std::error_code ignored;
                    fs::remove_all(*staged, ignored);
                }
                if (entry.encrypted && !passwordRefused) {
                    retry.push_back(entry);
                } else {
                    session.failed(entry.path, check == Check::Wrong && entry.crc.has_value(),
                                   entry.encrypted           ? "Wrong password or damaged data."
                                   : check == Check::Missing ? missing
                                                             : "The extracted data is wrong.");
                }
            }
            // Entries that came out wrong with a password ask for it again.
            pending = std::move(retry);
            askFirst = true;
        }
        doneBytes += bytes;
        session.progress(totalBytes == 0 ? 100 : static_cast<int>(doneBytes * 100 / totalBytes));
    }
}

} // namespace lumetra
