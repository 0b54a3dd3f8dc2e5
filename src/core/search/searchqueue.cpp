/*
 * Keeps the tasks of a search in two mutex-guarded deques, counting the tasks that workers hold.
 * take blocks on the condition variable until there is a task, a stop, or the end: both deques
 * empty and none busy. Each task that take returns must be followed by finishedTask, or the end is
 * never seen.
 */
#include "core/search/searchqueue.h"

#include <unistd.h>

namespace lumetra {

FolderHandle::~FolderHandle() {
    ::close(fd);
}

// Ignores capacity, so the start folder always gets in.
void SearchQueue::addStart(FolderTask task) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(std::move(task));
    m_changed.notify_one();
}

bool SearchQueue::offer(FolderTask& task) {
    std::lock_guard lock(m_mutex);
    if (m_folders.size() >= m_capacity)
        return false;
    m_folders.push_back(std::move(task));
    m_changed.notify_one();
    return true;
}

bool SearchQueue::offer(FileTask& task) {
    std::lock_guard lock(m_mutex);
    if (m_files.size() >= m_capacity)
        return false;
    m_files.push_back(std::move(task));
    m_changed.notify_one();
    return true;
}

std::optional<SearchTask> SearchQueue::take(const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Checked before the deques, so a stop returns nothing even with tasks queued; waiters
        // need wake() to re-check it.
        if (stop.load(std::memory_order_relaxed))
            return std::nullopt;
        // File tasks each keep their folder open, so draining them first lets those descriptors
        // close sooner.
        if (!m_files.empty()) {
            FileTask task = std::move(m_files.front());
            m_files.pop_front();
            ++m_busy;
            return task;
        }
        if (!m_folders.empty()) {
            // The newest first: the walk stays deep rather than wide, which keeps fewer
            // folders open.
            FolderTask task = std::move(m_folders.back());
            m_folders.pop_back();
            ++m_busy;
            return task;
        }
        // Nothing queued and nobody busy means no task can arrive any more; notify_all lets every
        // other waiter return too.
        if (m_busy == 0) {
            m_changed.notify_all();
            return std::nullopt;
        }
        m_changed.wait(lock);
    }
}

void SearchQueue::finishedTask() {
    std::lock_guard lock(m_mutex);
    if (--m_busy == 0 && m_files.empty() && m_folders.empty())
        m_changed.notify_all();
}

void SearchQueue::wake() {
    std::lock_guard lock(m_mutex);
    m_changed.notify_all();
}

} // namespace lumetra
