#pragma once

#include "core/result.h"
#include "core/search/bodyscanner.h"
#include "core/search/nametest.h"
#include "core/search/resultoutbox.h"
#include "core/search/searchinfo.h"
#include "core/search/searchoptions.h"
#include "core/search/searchqueue.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>

namespace lumetra {

// What the threads of one search share: the criteria ready for use, the work still to do,
// what was found, and the stop request.
struct SearchContext {
    SearchContext(const SearchInfo& info, bool includeSubfolders, const SearchOptions& options,
                  std::size_t workerCount)
        : info(info), includeSubfolders(includeSubfolders), nameTest(info),
          bodyKeywords(info, options.codePage), blockSize(options.blockSize),
          fileDetails(options.fileDetails), hooks(options.hooks), queue(QueueCapacity),
          outbox(workerCount) {}

    // Tasks waiting in each queue: enough to keep every worker busy, few enough that the
    // folders they keep open stay far below the descriptor limit.
    static constexpr std::size_t QueueCapacity = 128;

    const SearchInfo info;
    const bool includeSubfolders;
    const NameTest nameTest;
    const BodyKeywords bodyKeywords;
    const std::size_t blockSize;
    const bool fileDetails;
    const SearchHooks hooks;

    std::atomic<bool> stop{false};
    SearchQueue queue;
    ResultOutbox outbox;

    std::mutex startErrorMutex;
    std::optional<int> startError; // errno: the start folder could not be read
};

} // namespace lumetra
