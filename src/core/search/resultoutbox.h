#pragma once

#include "core/search/foundfile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Where the workers of a search leave what they found and what they are looking at, for the
// one thread that reports both. Bounded: a worker waits while too many files wait for delivery.
class ResultOutbox {
public:
    explicit ResultOutbox(std::size_t workerCount);

    // Worker side.
    void add(FoundFile file, const std::atomic<bool>& stop);
    // Cheap unless the reporter asked for a path since this worker last gave one.
    void examining(std::size_t worker, std::string_view folder, std::string_view name) {
        Slot& slot = *m_slots[worker];
        if (slot.wanted.load(std::memory_order_relaxed))
            publish(slot, folder, name);
    }
    void workerFinished();

    // Reporter side. Waits until interval has passed, many files wait, the workers are done or
    // wake is called, and hands over the files waiting.
    std::vector<FoundFile> waitForBatch(std::chrono::milliseconds interval);
    bool workersFinished();
    // The path a worker published last since the previous call (empty when none); asks every
    // worker for its next one.
    std::string takeExamined();
    void wake();

private:
    struct Slot {
        std::atomic<bool> wanted{true};
        std::mutex mutex;
        std::string path;
        std::uint64_t stamp = 0; // order of publishing among the slots
    };

    void publish(Slot& slot, std::string_view folder, std::string_view name);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FoundFile> m_waiting;
    std::size_t m_workersLeft;
    bool m_woken = false;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::atomic<std::uint64_t> m_stamps{0};
    std::uint64_t m_lastStamp = 0;
};

} // namespace lumetra
