#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumetra {

// Shared between the thread that transfers and the one that shows how far it got.
struct TransferProgress {
    std::atomic<std::uint64_t> totalBytes{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<int> filesStarted{0};
    std::atomic<bool> cancel{false};
};

enum class TransferResult : char { NotStarted, Done, Failed, Cancelled };

// Copies or moves each source into folder under its own name, never replacing anything there
// (copyFileNoReplace, moveFileNoReplace); copies reach the disk in groups (CopyBatch). Setting
// cancel stops at once: the file in progress leaves nothing behind, the finished ones stay.
// One result for each source, in order.
std::vector<TransferResult> transferFiles(const std::vector<std::filesystem::path>& sources,
                                          const std::filesystem::path& folder, bool move,
                                          TransferProgress& progress);

} // namespace lumetra
