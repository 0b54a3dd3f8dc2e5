#include "core/fileops/transferfiles.h"

#include "core/fileops/copybatch.h"
#include "core/fileops/movefile.h"

#include <cerrno>
#include <sys/stat.h>

namespace lumetra {

namespace {

TransferResult resultOf(const Status& status) {
    if (status.ok()) {
        return TransferResult::Done;
    }
    return status.error().code == ECANCELED ? TransferResult::Cancelled : TransferResult::Failed;
}

} // namespace

std::vector<TransferResult> transferFiles(const std::vector<std::filesystem::path>& sources,
                                          const std::filesystem::path& folder, bool move,
                                          TransferProgress& progress) {
    for (const std::filesystem::path& source : sources) {
        struct stat info {};
        if (::stat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            progress.totalBytes += static_cast<std::uint64_t>(info.st_size);
        }
    }
    std::vector<TransferResult> results(sources.size(), TransferResult::NotStarted);
    CopyBatch batch;
    std::vector<std::size_t> waiting; // indexes of the copies in the batch
    const auto flush = [&] {
        const std::vector<Status> flushed = batch.flush();
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            results[waiting[i]] = resultOf(flushed[i]);
        }
        waiting.clear();
    };
    for (std::size_t index = 0; index < sources.size() && !progress.cancel; ++index) {
        progress.filesStarted = static_cast<int>(index + 1);
        const std::uint64_t before = progress.bytesDone;
        const CopyProgress step = [&](std::uint64_t done, std::uint64_t) {
            progress.bytesDone = before + done;
            return progress.cancel ? CopyStep::Cancel : CopyStep::Continue;
        };
        const std::filesystem::path destination = folder / sources[index].filename();
        if (move) {
            results[index] = resultOf(moveFileNoReplace(sources[index], destination, step));
            continue;
        }
        if (const Status staged = batch.add(sources[index], destination, step); !staged) {
            results[index] = resultOf(staged);
            continue;
        }
        waiting.push_back(index);
        if (batch.full()) {
            flush();
        }
    }
    flush();
    return results;
}

} // namespace lumetra
