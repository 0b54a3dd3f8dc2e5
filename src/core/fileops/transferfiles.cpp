/*
 * Copies or moves a list of files into one folder and returns one result per source. The sizes of
 * regular files are summed first to give progress a total. Moves run one by one. Copies are staged
 * into two alternating CopyBatch groups, and a full group is flushed on another thread while the
 * loop fills the other one. Progress and cancellation pass through the shared atomic fields.
 */
#include "core/fileops/transferfiles.h"

#include "core/fileops/copybatch.h"
#include "core/fileops/movefile.h"

#include <array>
#include <cerrno>
#include <future>
#include <sys/stat.h>
#include <system_error>

namespace lumetra {

namespace {

TransferResult resultOf(const Status& status) {
    if (status.ok()) {
        return TransferResult::Done;
    }
    // ECANCELED marks a file stopped by cancel; any other error counts as Failed.
    return status.error().code == ECANCELED ? TransferResult::Cancelled : TransferResult::Failed;
}

} // namespace

std::vector<TransferResult> transferFiles(const std::vector<std::filesystem::path>& sources,
                                          const std::filesystem::path& folder, bool move,
                                          TransferProgress& progress) {
    for (const std::filesystem::path& source : sources) {
        struct stat info {};
        // Sources that cannot be stat'ed or are not regular files add nothing to the total.
        if (::stat(source.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            progress.totalBytes += static_cast<std::uint64_t>(info.st_size);
        }
    }
    std::vector<TransferResult> results(sources.size(), TransferResult::NotStarted);
    // While one group of copies waits for the disk, the next one is written.
    struct Group {
        CopyBatch batch;
        std::vector<std::size_t> indexes; // of the sources whose copies are in the batch
        std::future<void> flushing;
    };
    std::array<Group, 2> groups;
    std::size_t current = 0;
    const auto flush = [&results](Group& group) {
        const std::vector<Status> flushed = group.batch.flush();
        for (std::size_t i = 0; i < group.indexes.size(); ++i) {
            results[group.indexes[i]] = resultOf(flushed[i]);
        }
        group.indexes.clear();
    };
    for (std::size_t index = 0; index < sources.size() && !progress.cancel; ++index) {
        progress.filesStarted = static_cast<int>(index + 1);
        // Each file's callback adds its own count to this base, so bytesDone keeps the bytes of
        // the earlier files.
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
        Group& group = groups[current];
        if (const Status staged = group.batch.add(sources[index], destination, step); !staged) {
            results[index] = resultOf(staged);
            continue;
        }
        group.indexes.push_back(index);
        if (group.batch.full()) {
            try {
                // std::async throws system_error when no thread can be started.
                group.flushing = std::async(std::launch::async, [&flush, &group] { flush(group); });
            } catch (const std::system_error&) {
                flush(group); // no thread to spare: the writing waits
            }
            current = 1 - current;
            // The group switched to may still be flushing its previous batch, so that flush must
            // finish before the group is filled again.
            if (groups[current].flushing.valid()) {
                groups[current].flushing.get();
            }
        }
    }
    // The current group holds the last, partial batch. The other group's flush writes into
    // results, so it is waited for before returning.
    flush(groups[current]);
    if (groups[1 - current].flushing.valid()) {
        groups[1 - current].flushing.get();
    }
    return results;
}

} // namespace lumetra
