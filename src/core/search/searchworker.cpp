#include "core/search/searchworker.h"

#include "core/search/kernelfilesystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

constexpr std::size_t EntryBufferBytes = 64 * 1024;
// Read after walking a subfolder in the middle of a folder: little, as in a folder of many
// subfolders the next entry may well be another to walk at once.
constexpr std::size_t ResumedReadBytes = 4096;

// A descriptor closed when it goes out of scope.
class OpenFile {
public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

private:
    int m_fd;
};

// Too many descriptors open (deep trees): the caller opens by the whole path instead.
bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

FoundFile foundFile(std::string path, const struct stat& status) {
    using namespace std::chrono;
    return FoundFile{std::move(path), static_cast<std::uint64_t>(status.st_size),
                     sys_time<nanoseconds>(seconds(status.st_mtim.tv_sec) +
                                           nanoseconds(status.st_mtim.tv_nsec))};
}

} // namespace

SearchWorker::SearchWorker(SearchContext& context, std::size_t index)
    : m_context(context), m_index(index), m_scanner(context.bodyKeywords, context.blockSize),
      m_entries(new std::uint64_t[EntryBufferBytes / sizeof(std::uint64_t)]) {}

void SearchWorker::run() {
    while (auto task = m_context.queue.take(m_context.stop)) {
        if (auto* folder = std::get_if<FolderTask>(&*task))
            walk(std::move(*folder));
        else
            scanFile(std::get<FileTask>(*task));
        task.reset(); // lets go of the folders it kept open before the queue hears of it
        m_context.queue.finishedTask();
    }
    m_context.outbox.workerFinished();
}

void SearchWorker::walk(FolderTask task) {
    if (stopped())
        return;
    if (const Folder folder = openFolder(task))
        readEntries(folder);
}

SearchWorker::Folder SearchWorker::openFolder(FolderTask& task) {
    const bool start = !task.parent;
    const auto fail = [&](int error) -> Folder {
        if (start) {
            std::lock_guard lock(m_context.startErrorMutex);
            m_context.startError = error;
        }
        return nullptr;
    };
    if (m_context.hooks.mayOpenFolder && !m_context.hooks.mayOpenFolder(task.path))
        return fail(EACCES);
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    int fd = -1;
    if (start) {
        fd = ::open(task.path.c_str(), Flags); // a link the user chose to start in is followed
    } else {
        // Links to folders are never followed: a loop of them would never end.
        const std::string name = task.path.substr(task.parent->path.size(),
                                                  task.path.size() - task.parent->path.size() - 1);
        fd = ::openat(task.parent->fd, name.c_str(), Flags | O_NOFOLLOW);
        if (fd < 0 && outOfDescriptors(errno))
            fd = ::open(task.path.c_str(), Flags | O_NOFOLLOW);
    }
    if (fd < 0)
        return fail(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    if (!start && status.st_dev != task.parent->device && isKernelFileSystem(fd)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<const FolderHandle>(fd, std::move(task.path), status.st_dev);
}

void SearchWorker::readEntries(const Folder& folder) {
    char* const buffer = reinterpret_cast<char*>(m_entries.get());
    std::size_t readBytes = EntryBufferBytes;
    for (;;) {
        const ssize_t count = ::getdents64(folder->fd, buffer, readBytes);
        if (count <= 0)
            return; // the end, or a folder that cannot be read further
        readBytes = EntryBufferBytes;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (stopped())
                return;
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            std::optional<FolderTask> subfolder = examineEntry(folder, name, entry->d_type);
            if (!subfolder)
                continue;
            // Walked at once, depth first, when no other worker can take it. The walk reuses
            // the entry buffer, so reading goes on from the entry after it: memory and open
            // folders grow with the depth of the tree only, never with its width.
            const off_t next = entry->d_off;
            walk(std::move(*subfolder));
            if (stopped() || ::lseek(folder->fd, next, SEEK_SET) < 0)
                return;
            readBytes = ResumedReadBytes;
            break;
        }
    }
}

std::optional<FolderTask> SearchWorker::examineEntry(const Folder& folder, std::string_view name,
                                                     unsigned char type) {
    // name ends in the entry's terminating zero, so it serves as a C string.
    const char* const cName = name.data();
    struct stat status {};
    bool haveStatus = false;
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder->fd, cName, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt; // gone meanwhile
        haveStatus = true;
        type = S_ISDIR(status.st_mode)   ? DT_DIR
               : S_ISLNK(status.st_mode) ? DT_LNK
               : S_ISREG(status.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
        if (!m_context.includeSubfolders)
            return std::nullopt;
        FolderTask task{folder, folder->path};
        task.path.append(name).push_back('/');
        if (m_context.queue.offer(task))
            return std::nullopt;
        return task;
    }
    if (type == DT_LNK) {
        // A link to a file is found as that file and read through; one to a folder is not
        // followed, and one that leads nowhere is a file that cannot be read.
        if (::fstatat(folder->fd, cName, &status, 0) == 0) {
            if (S_ISDIR(status.st_mode))
                return std::nullopt;
            type = S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
        } else if (::fstatat(folder->fd, cName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return std::nullopt;
        }
        haveStatus = true;
    }
    examineFile(folder, name, type == DT_REG, haveStatus ? &status : nullptr);
    return std::nullopt;
}

void SearchWorker::examineFile(const Folder& folder, std::string_view name, bool regular,
                               const struct stat* status) {
    const SearchInfo& info = m_context.info;
    if (!m_context.nameTest.passesTypes(name))
        return;
    m_context.outbox.examining(m_index, folder->path, name);
    if (info.noKeyword || (info.inName && m_context.nameTest.matches(name))) {
        list(folder, name, status);
        return;
    }
    // FIFOs, sockets and devices are never opened: a read could wait for ever.
    if (!info.inBody || !regular)
        return;
    FileTask task{folder, std::string(name)};
    if (!m_context.queue.offer(task))
        scanFile(task);
}

void SearchWorker::list(const Folder& folder, std::string_view name, const struct stat* status) {
    struct stat own {};
    if (!status && m_context.fileDetails) {
        if (::fstatat(folder->fd, name.data(), &own, AT_SYMLINK_NOFOLLOW) != 0)
            return; // gone meanwhile
        status = &own;
    }
    std::string path = folder->path;
    path.append(name);
    m_context.outbox.add(status ? foundFile(std::move(path), *status)
                                : FoundFile{std::move(path), 0, {}},
                         m_context.stop);
}

void SearchWorker::scanFile(const FileTask& task) {
    const std::string path = task.folder->path + task.name;
    m_context.outbox.examining(m_index, task.folder->path, task.name);
    const SearchHooks& hooks = m_context.hooks;
    if (hooks.mayReadFile && !hooks.mayReadFile(path))
        return;
    // Non-blocking, so that whatever replaced the file meanwhile cannot hold the open.
    constexpr int Flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = ::openat(task.folder->fd, task.name.c_str(), Flags);
    if (fd < 0 && outOfDescriptors(errno))
        fd = ::open(path.c_str(), Flags);
    const OpenFile file(fd);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > m_context.blockSize)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A long scan is still what the worker is looking at when the reporter next asks.
    const std::function<void()> afterBlock = [&] {
        m_context.outbox.examining(m_index, task.folder->path, task.name);
        if (hooks.afterBlock)
            hooks.afterBlock(path);
    };
    if (m_scanner.scan(fd, size, m_context.stop, afterBlock) == BodyScanner::Outcome::Found)
        m_context.outbox.add(foundFile(path, status), m_context.stop);
}

} // namespace lumetra
