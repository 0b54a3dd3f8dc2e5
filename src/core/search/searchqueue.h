#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace lumetra {

// An open folder of the walk. Its descriptor stays open while tasks for its entries wait, so
// that they are opened relative to it (openat), without walking the path again.
struct FolderHandle {
    FolderHandle(int fd, std::string path, unsigned long device) noexcept
        : fd(fd), path(std::move(path)), device(device) {}
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    const int fd;
    const std::string path; // with a trailing '/'
    const unsigned long device;
};

// A folder still to be walked: path with a trailing '/', the last name inside parent (none for
// the start folder).
struct FolderTask {
    std::shared_ptr<const FolderHandle> parent;
    std::string path;
};

// A file whose contents are still to be searched.
struct FileTask {
    std::shared_ptr<const FolderHandle> folder;
    std::string name;
};

using SearchTask = std::variant<FolderTask, FileTask>;

// The tasks the workers of a search share. Both queues are bounded (a worker that cannot hand a
// task over does it itself), which bounds memory and open descriptors. The search is over when
// both are empty and no worker holds a task.
class SearchQueue {
public:
    explicit SearchQueue(std::size_t capacity) : m_capacity(capacity) {}

    void addStart(FolderTask task);

    // False, leaving the task to the caller, when the queue is full.
    bool offer(FolderTask& task);
    bool offer(FileTask& task);

    // The next task, files first; the taker holds it until finishedTask. Nothing once the
    // search is over or stop is set.
    std::optional<SearchTask> take(const std::atomic<bool>& stop);
    void finishedTask();

    // Lets takers see a stop request.
    void wake();

private:
    std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<FolderTask> m_folders;
    std::deque<FileTask> m_files;
    std::size_t m_busy = 0;
};

} // namespace lumetra
