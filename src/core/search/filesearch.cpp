/*
 * Runs a search on its own reporting thread, which starts the workers, hands their found files to
 * the callbacks in batches and reports the end. Run holds everything the threads share. start
 * creates its SearchContext and queues the start folder before any thread starts. requestStop sets
 * the context's stop flag under the delivery lock and wakes the queue and the outbox, so no found
 * call begins after it returns. The destructor stops the search and joins the reporter, so Run
 * outlives its threads.
 */
#include "core/search/filesearch.h"

#include "core/io/fileerror.h"
#include "core/search/searchcontext.h"
#include "core/search/searchworker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

namespace lumetra {

// Held through a pointer, so the pointer the reporter thread keeps to it stays valid for the life
// of the FileSearch.
struct FileSearch::Run {
    Run(std::string folder, bool includeSubfolders, SearchInfo info, SearchCallbacks callbacks,
        SearchOptions options)
        : folder(std::move(folder)), includeSubfolders(includeSubfolders), info(std::move(info)),
          callbacks(std::move(callbacks)), options(std::move(options)) {}

    void report(std::size_t workerCount);
    void deliver(std::vector<FoundFile>&& files);

    std::string folder;
    bool includeSubfolders;
    SearchInfo info;
    SearchCallbacks callbacks;
    SearchOptions options;

    std::unique_ptr<SearchContext> context;
    std::thread reporter;
    // Set by the reporter as it begins. requestStop compares against it to tell a call made from a
    // callback.
    std::atomic<std::thread::id> reporterId;
    std::atomic<bool> running{false};
    // Held while files are delivered, so that a stop request from another thread waits for
    // the delivery under way and no other begins after it.
    std::mutex deliveryMutex;
    // Changed only under deliveryMutex and passed on as summary.found.
    std::size_t delivered = 0;
};

FileSearch::FileSearch(std::string_view folder, bool includeSubfolders, SearchInfo info,
                       SearchCallbacks callbacks, SearchOptions options)
    : m_run(std::make_unique<Run>(searchStartFolder(folder), includeSubfolders, std::move(info),
                                  std::move(callbacks), std::move(options))) {}

FileSearch::~FileSearch() {
    // Stopping first lets wait return soon rather than after the whole search.
    requestStop();
    wait();
}

Status FileSearch::start() {
    // An existing context means the search has already been started.
    if (m_run->context)
        return Error{EINVAL, "The search has already been started."};
    if (Status searchable = checkSearchable(m_run->info); !searchable)
        return searchable;
    // hardware_concurrency may return 0, hence at least one worker.
    const std::size_t workerCount = m_run->options.threads != 0
                                        ? m_run->options.threads
                                        : std::max(1u, std::thread::hardware_concurrency());
    m_run->context = std::make_unique<SearchContext>(m_run->info, m_run->includeSubfolders,
                                                     m_run->options, workerCount);
    m_run->context->queue.addStart(FolderTask{nullptr, m_run->folder});
    // Set before the thread starts, so running() is already true when start returns. It is cleared
    // again if the thread cannot start.
    m_run->running = true;
    try {
        m_run->reporter =
            std::thread([run = m_run.get(), workerCount] { run->report(workerCount); });
    } catch (const std::system_error& error) {
        m_run->running = false;
        return Error{error.code().value(), "Cannot start the search: " + error.code().message()};
    }
    return success();
}

void FileSearch::Run::report(std::size_t workerCount) {
    reporterId = std::this_thread::get_id();
    const auto interval = std::max(options.reportInterval, std::chrono::milliseconds(1));
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < workerCount; ++i) {
        try {
            workers.emplace_back([this, i] { SearchWorker(*context, i).run(); });
        } catch (const std::system_error&) {
            // Out of threads: the ones running do the work; without any, nothing is searched.
            if (workers.empty())
                context->stop = true;
            // Each worker that did not start counts as finished, so workersFinished can become
            // true. E.g. 4 wanted and the third fails: i is 2, so there are calls for 2 and 3.
            for (std::size_t missing = i; missing < workerCount; ++missing)
                context->outbox.workerFinished();
            break;
        }
    }
    for (;;) {
        // Whatever the workers found before they were all done is in the next batch.
        const bool over = context->outbox.workersFinished();
        deliver(context->outbox.waitForBatch(interval));
        // The loop leaves only after delivering the batch taken once every worker had finished.
        if (over)
            break;
        // After a stop, no path is reported.
        if (callbacks.examining && !context->stop) {
            const std::string path = context->outbox.takeExamined();
            if (!path.empty())
                callbacks.examining(path);
        }
    }
    for (std::thread& worker : workers)
        worker.join();
    SearchSummary summary;
    summary.found = delivered;
    summary.stopped = context->stop;
    // A start folder that could not be read is reported ahead of the lack of threads.
    if (context->startError)
        summary.error = fileError("Cannot read the folder", folder, *context->startError);
    else if (workers.empty())
        summary.error = Error{EAGAIN, "Cannot start the search: no thread could be started."};
    if (callbacks.finished)
        callbacks.finished(summary);
    // Cleared only after finished has returned.
    running = false;
}

void FileSearch::Run::deliver(std::vector<FoundFile>&& files) {
    if (files.empty())
        return;
    // The lock is held through the found call, so requestStop on another thread waits for it.
    std::lock_guard lock(deliveryMutex);
    // A batch taken after a stop is dropped and not counted.
    if (context->stop)
        return;
    delivered += files.size();
    if (callbacks.found)
        callbacks.found(std::move(files));
}

void FileSearch::requestStop() {
    SearchContext* const context = m_run->context.get();
    if (!context)
        return;
    // On the reporter thread, deliver may already hold deliveryMutex, so locking it again here
    // would block forever.
    if (std::this_thread::get_id() == m_run->reporterId.load()) {
        context->stop = true; // from a callback, which holds the delivery
    } else {
        std::lock_guard lock(m_run->deliveryMutex);
        context->stop = true;
    }
    // Wakes threads waiting for folders or for a batch, so that they see stop.
    context->queue.wake();
    context->outbox.wake();
}

void FileSearch::wait() {
    // Not joinable when the search was never started or was already joined, so wait then returns
    // at once.
    if (m_run->reporter.joinable())
        m_run->reporter.join();
}

bool FileSearch::running() const {
    return m_run->running;
}

} // namespace lumetra
