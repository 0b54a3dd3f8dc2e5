#include "core/archive/externalextraction.h"

#include "core/archive/crc32.h"
#include "core/archive/externalarchiver.h"
#include "core/io/beneathfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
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

// A private folder inside the target, removed with everything in it. Everything in it was
// written by a tool and is looked at only through its descriptor, never by path.
class StagingFolder {
public:
    explicit StagingFolder(const ExtractionTarget& target) {
        std::string pattern = (target.path() / ".lumetra-extract-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        m_path = pattern;
        const std::string name = m_path.filename().string();
        m_fd = ::openat(target.fd(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ~StagingFolder() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        std::error_code ignored;
        if (!m_path.empty()) {
            fs::remove_all(m_path, ignored);
        }
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool ready() const { return m_fd >= 0; }
    const fs::path& path() const { return m_path; }
    int fd() const { return m_fd; }

    // Empties the folder between runs, so that a run meets nothing an earlier one left.
    void clear() const {
        std::error_code error;
        for (const auto& item : fs::directory_iterator(m_path, error)) {
            std::error_code ignored;
            fs::remove_all(item.path(), ignored); // removes links, never what they point to
        }
    }

private:
    fs::path m_path;
    int m_fd = -1;
};

std::optional<std::uint32_t> fileCrc(int fd) {
    std::uint32_t crc = 0;
    std::vector<std::uint8_t> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return crc;
        }
        crc = crc32Update(crc, {buffer.data(), static_cast<std::size_t>(got)});
    }
}

// What the tool left for an entry: the folder holding it, opened beneath the staging folder
// without following a link (one the tool made must not lead elsewhere), and its name there.
struct Staged {
    BeneathFolder folder;
    std::string name;
    struct stat status {};
};

// Under the entry's own path, or with the folders flattened into the name as unar does for
// some ARJ archives.
std::optional<Staged> findStaged(const StagingFolder& staging, const Planned& entry) {
    std::string flat = entry.path;
    std::replace(flat.begin(), flat.end(), '/', '_');
    for (const std::string& candidate : {entry.path, flat}) {
        const std::size_t slash = candidate.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : candidate.substr(0, slash);
        auto folder = BeneathFolder::open(staging.fd(), parent);
        if (!folder) {
            continue;
        }
        Staged staged{std::move(folder).value(), candidate.substr(slash + 1)};
        if (::fstatat(staged.folder.fd(), staged.name.c_str(), &staged.status,
                      AT_SYMLINK_NOFOLLOW) == 0) {
            return staged;
        }
    }
    return std::nullopt;
}

// Whether the tool wrote what the listing promised: a link for a link, else a file of the right
// size and CRC-32, checked on the file itself, opened without following a link.
bool matchesListing(const Staged& staged, const Planned& entry) {
    if (entry.isLink) {
        return S_ISLNK(staged.status.st_mode);
    }
    const int fd = ::openat(staged.folder.fd(), staged.name.c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool good = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                (!entry.size || static_cast<std::uint64_t>(status.st_size) == *entry.size);
    if (good && entry.crc) {
        good = fileCrc(fd) == entry.crc;
    }
    ::close(fd);
    return good;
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

// Moves a checked file (or a link, never what it points to) from the staging folder to its
// place.
void place(ExtractionSession& session, const Staged& staged, const Planned& entry) {
    const ExtractionTarget& target = session.target();
    if (const Status folders = target.makeFolders(entry.relative, false); !folders) {
        session.failed(entry.path, false, folders.error().message);
        return;
    }
    if (target.passesSymlink(entry.relative, !entry.isLink)) {
        session.refuse(entry.path, "Refused: the path goes through a symbolic link.");
        return;
    }
    if (::renameat(staged.folder.fd(), staged.name.c_str(), target.fd(), entry.relative.c_str()) !=
        0) {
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
                       const std::vector<std::string>& only,
                       const std::unordered_set<std::string>& handled) {
    const bool sevenZip = type == ArchiveType::SevenZip;
    const std::string tool = sevenZip ? "7z" : "unar";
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

    std::unordered_set<std::string> unmatched(only.begin(), only.end());
    std::vector<Planned> plan;
    std::uint64_t totalBytes = 0;
    for (const ExternalEntry& external : listing.entries) {
        const ArchiveEntry& entry = external.entry;
        if ((!only.empty() && unmatched.erase(entry.path) == 0) || handled.count(entry.path) != 0 ||
            !session.selected(entry.path)) {
            continue;
        }
        const std::string relative = session.destination(entry.path, entry.isDirectory);
        if (relative.empty()) {
            continue;
        }
        // unar would make the link itself and might then write through it.
        if (external.isLink && !sevenZip) {
            session.refuse(entry.path, "Refused: links are not extracted from this archive.");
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
    for (const std::string& path : only) {
        if (unmatched.count(path) != 0) {
            session.failed(path, false, tool + " does not list the entry.");
        }
    }

    StagingFolder staging(session.target());
    if (!staging.ready()) {
        session.stop(Error{errno, "Cannot create a working folder in the target folder."});
        return;
    }
    const std::uint64_t batchBytes = listing.solid || sevenZip
                                         ? totalBytes + 1
                                         : std::max<std::uint64_t>(1, totalBytes / Batches);
    const std::string missing = tool + " could not extract the entry.";
    std::uint64_t doneBytes = 0;
    // Why encrypted entries fail without asking again: no password given, or the one that just
    // failed given once more (so that an answer that never changes cannot loop for ever).
    std::string refusal;
    std::optional<std::string> failedPassword;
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
            if (encrypted != pending.end() && (askFirst || !refusal.empty())) {
                std::optional<std::string> answer;
                if (refusal.empty()) {
                    answer = session.askPassword(encrypted->path);
                    if (!answer) {
                        refusal = "No password given.";
                    } else if (answer == failedPassword) {
                        refusal = "Wrong password or damaged data.";
                    } else {
                        password = *answer;
                    }
                }
                if (!refusal.empty()) {
                    // The encrypted entries fail, the others go on.
                    std::vector<Planned> plain;
                    for (const Planned& entry : pending) {
                        if (entry.encrypted) {
                            session.failed(entry.path, false, refusal);
                        } else {
                            plain.push_back(entry);
                        }
                    }
                    pending = std::move(plain);
                    if (pending.empty()) {
                        break;
                    }
                }
            }
            staging.clear();
            if (sevenZip) {
                run7z(archive, staging.path(), password, cancelled);
            } else {
                std::vector<int> indexes;
                for (const Planned& entry : pending) {
                    indexes.push_back(entry.index);
                }
                runUnar(archive, staging.path(), indexes, password, cancelled);
            }
            if (session.stopped()) {
                return;
            }
            std::vector<Planned> wrong;
            bool passwordWorked = false;
            for (const Planned& entry : pending) {
                const auto staged = findStaged(staging, entry);
                if (staged && matchesListing(*staged, entry)) {
                    place(session, *staged, entry);
                    passwordWorked = passwordWorked || entry.encrypted;
                    continue;
                }
                if (entry.encrypted && refusal.empty()) {
                    wrong.push_back(entry);
                } else {
                    session.failed(entry.path, staged && entry.crc.has_value(),
                                   staged ? "The extracted data is wrong." : missing);
                }
            }
            // Entries that came out wrong ask for the password again, unless it was right for
            // others: then it is not the password.
            pending.clear();
            for (Planned& entry : wrong) {
                if (passwordWorked) {
                    session.failed(entry.path, false, missing);
                } else {
                    pending.push_back(std::move(entry));
                }
            }
            failedPassword = password;
            askFirst = true;
        }
        doneBytes += bytes;
        session.progress(totalBytes == 0 ? 100 : static_cast<int>(doneBytes * 100 / totalBytes));
    }
}

} // namespace lumetra
