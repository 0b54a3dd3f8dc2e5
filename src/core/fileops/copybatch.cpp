#include "core/fileops/copybatch.h"

#include "core/io/fileerror.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

// A few seconds of writing at most.
constexpr std::uint64_t GroupBytes = std::uint64_t{256} << 20;

// Each waiting copy holds a descriptor: a quarter of those the process may open, so that two
// groups, one written while the other is flushed, leave half to everything else. A flush costs
// about as much for 10 copies as for 1,000.
std::size_t groupFiles() {
    static const std::size_t files = [] {
        struct rlimit limit {};
        const rlim_t open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 256;
        return static_cast<std::size_t>(std::clamp<rlim_t>(open / 4, 16, 4096));
    }();
    return files;
}

struct FileSystemFlush {
    dev_t device;
    int error; // 0, or the errno of its syncfs()
};

} // namespace

Status CopyBatch::add(const std::filesystem::path& source, const std::filesystem::path& destination,
                      const CopyProgress& progress) {
    std::uint64_t written = 0;
    const CopyProgress counting = [&](std::uint64_t done, std::uint64_t total) {
        written = done;
        return progress ? progress(done, total) : CopyStep::Continue;
    };
    Result<PendingCopy> pending = PendingCopy::write(source, destination, counting, m_calls);
    if (!pending) {
        return pending.error();
    }
    m_waiting.push_back(std::move(pending).value());
    m_waitingBytes += written;
    return success();
}

bool CopyBatch::full() const {
    return m_waiting.size() >= groupFiles() || m_waitingBytes >= GroupBytes;
}

std::vector<Status> CopyBatch::flush() {
    // One syncfs() for each file system the copies are on.
    std::vector<FileSystemFlush> flushed;
    std::vector<Status> results;
    results.reserve(m_waiting.size());
    for (PendingCopy& copy : m_waiting) {
        struct stat status {};
        if (::fstat(copy.fd(), &status) != 0) {
            results.push_back(fileError("Cannot write file", copy.destination(), errno));
            continue;
        }
        auto flush = std::find_if(flushed.begin(), flushed.end(), [&](const FileSystemFlush& f) {
            return f.device == status.st_dev;
        });
        if (flush == flushed.end()) {
            flushed.push_back({status.st_dev, ::syncfs(copy.fd()) == 0 ? 0 : errno});
            flush = flushed.end() - 1;
        }
        results.push_back(flush->error == 0
                              ? copy.publish()
                              : fileError("Cannot write file", copy.destination(), flush->error));
    }
    m_waiting.clear();
    m_waitingBytes = 0;
    return results;
}

} // namespace lumetra
