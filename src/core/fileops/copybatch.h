#pragma once

#include "core/fileops/copyprogress.h"
#include "core/fileops/filesystemcalls.h"
#include "core/fileops/pendingcopy.h"
#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumetra {

// Copies many files as copyFileNoReplace copies one, but with one flush to disk for a group of
// copies rather than one per file, so that a folder of small files copies at the disk's pace
// rather than at the pace of its cache flushes. A copy still gets its name only once it is on
// disk, and a copy that never gets there leaves nothing behind.
class CopyBatch {
public:
    explicit CopyBatch(FileSystemCalls& calls = FileSystemCalls::real()) : m_calls(calls) {}

    // Writes the copy without naming it. A failure is the copy's result; success waits for flush.
    Status add(const std::filesystem::path& source, const std::filesystem::path& destination,
               const CopyProgress& progress = {});

    // Enough copies or bytes wait that flushing now costs little per file and holds few
    // descriptors and little unwritten data.
    bool full() const;

    // Flushes the waiting copies to disk and names them: one status for each, in the order added.
    std::vector<Status> flush();

private:
    FileSystemCalls& m_calls;
    std::vector<PendingCopy> m_waiting;
    std::uint64_t m_waitingBytes = 0;
};

} // namespace lumetra
