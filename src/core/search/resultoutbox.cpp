/*
 * Collects found files from the workers for the reporter thread and keeps track of what each
 * worker is examining. Workers add files under one mutex. The reporter takes them in batches each
 * interval, or sooner when a batch fills, the last worker finishes or wake is called. Each
 * worker's slot holds its latest path with a stamp, so takeExamined returns the newest path not
 * yet reported.
 */
#include "core/search/resultoutbox.h"

namespace lumetra {

namespace {

// Files delivered at once before the interval is up, and the most that wait.
constexpr std::size_t BatchSize = 4096;
constexpr std::size_t MostWaiting = 4 * BatchSize;

} // namespace

ResultOutbox::ResultOutbox(std::size_t workerCount) : m_workersLeft(workerCount) {
    for (std::size_t i = 0; i < workerCount; ++i)
        m_slots.push_back(std::make_unique<Slot>());
}

void ResultOutbox::add(FoundFile file, const std::atomic<bool>& stop) {
    std::unique_lock lock(m_mutex);
    // A worker waits while MostWaiting files are held, until the reporter takes a batch or the
    // search stops.
    m_changed.wait(lock, [&] {
        return m_waiting.size() < MostWaiting || stop.load(std::memory_order_relaxed);
    });
    m_waiting.push_back(std::move(file));
    // Equality rather than at least, so the reporter is woken once as the batch fills.
    if (m_waiting.size() == BatchSize)
        m_changed.notify_all();
}

void ResultOutbox::publish(Slot& slot, std::string_view folder, std::string_view name) {
    std::lock_guard lock(slot.mutex);
    slot.path.assign(folder).append(name);
    // The stamp orders paths across all slots.
    slot.stamp = ++m_stamps;
    slot.wanted.store(false, std::memory_order_relaxed);
}

void ResultOutbox::workerFinished() {
    std::lock_guard lock(m_mutex);
    --m_workersLeft;
    m_changed.notify_all();
}

std::vector<FoundFile> ResultOutbox::waitForBatch(std::chrono::milliseconds interval) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, interval, [this] {
        return m_waiting.size() >= BatchSize || m_workersLeft == 0 || m_woken;
    });
    // A wake is used up by the one wait it ends.
    m_woken = false;
    std::vector<FoundFile> batch;
    batch.swap(m_waiting);
    m_changed.notify_all(); // room for waiting workers
    return batch;
}

bool ResultOutbox::workersFinished() {
    std::lock_guard lock(m_mutex);
    return m_workersLeft == 0;
}

std::string ResultOutbox::takeExamined() {
    std::string latest;
    // Only paths newer than the last one taken count, so each path is reported once. The result is
    // empty when no worker has published since.
    std::uint64_t latestStamp = m_lastStamp;
    for (const auto& slot : m_slots) {
        std::lock_guard lock(slot->mutex);
        if (slot->stamp > latestStamp) {
            latestStamp = slot->stamp;
            latest = slot->path;
        }
        slot->wanted.store(true, std::memory_order_relaxed);
    }
    m_lastStamp = latestStamp;
    return latest;
}

void ResultOutbox::wake() {
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_changed.notify_all();
}

} // namespace lumetra
