#pragma once

#include "core/search/bodyscanner.h"
#include "core/search/searchcontext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace lumetra {

// One thread of a search: takes folders and files from the shared queue until the search is
// over, walks the folders (handing subfolders and files to be read to the others while the
// queue has room, doing them itself when it has none), tests names and reads contents.
class SearchWorker {
public:
    SearchWorker(SearchContext& context, std::size_t index);

    void run();

private:
    using Folder = std::shared_ptr<const FolderHandle>;

    void walk(FolderTask task);
    Folder openFolder(FolderTask& task);
    void readEntries(const Folder& folder);
    // A subfolder to walk at once, when the queue had no room for it.
    std::optional<FolderTask> examineEntry(const Folder& folder, std::string_view name,
                                           unsigned char type);
    void examineFile(const Folder& folder, std::string_view name, bool regular,
                     const struct stat* status);
    void list(const Folder& folder, std::string_view name, const struct stat* status);
    void scanFile(const FileTask& task);
    bool stopped() const { return m_context.stop.load(std::memory_order_relaxed); }

    SearchContext& m_context;
    std::size_t m_index;
    BodyScanner m_scanner;
    std::unique_ptr<std::uint64_t[]> m_entries; // getdents64 buffer, aligned for dirent64
};

} // namespace lumetra
