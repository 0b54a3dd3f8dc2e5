#pragma once

#include "core/result.h"
#include "core/search/foundfile.h"
#include "core/search/searchinfo.h"
#include "core/search/searchoptions.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

struct SearchSummary {
    std::size_t found = 0; // files delivered through SearchCallbacks::found
    bool stopped = false;  // ended by requestStop rather than by running out of files
    // Why nothing could be searched: the start folder could not be read, or no thread started.
    std::optional<Error> error;
};

// How a running search reports. All three are called on the search's own reporting thread,
// one at a time, never after finished; a user interface posts them on to its own thread.
// They must not wait for the thread that calls requestStop or wait.
struct SearchCallbacks {
    // Files found since the last call, in the order found; at most every reportInterval
    // unless many are waiting.
    std::function<void(std::vector<FoundFile>&& files)> found;
    // The path of a file being examined, at most once per reportInterval.
    std::function<void(const std::string& path)> examining;
    // Once, at the end.
    std::function<void(const SearchSummary& summary)> finished;
};

// A search for files below a folder, by type and by keywords in names and contents, on worker
// threads (one per processor) so that the caller stays free. Each file is read at most once,
// block by block, for all keywords together. Folders and files that cannot be read are passed
// over; links to folders are not followed; FIFOs, sockets and devices are never opened.
class FileSearch {
public:
    // folder as searchStartFolder makes it (an empty path is the root).
    FileSearch(std::string_view folder, bool includeSubfolders, SearchInfo info,
               SearchCallbacks callbacks, SearchOptions options = {});
    // Stops the search and waits for its threads.
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // Refuses criteria that cannot find anything (checkSearchable) and a second start.
    Status start();

    // Ends the search soon (within a block read). After it returns no found call begins; the
    // files delivered before stay found. Any thread, callbacks included.
    void requestStop();

    // Until finished has been called. Not from a callback.
    void wait();

    bool running() const;

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

} // namespace lumetra
