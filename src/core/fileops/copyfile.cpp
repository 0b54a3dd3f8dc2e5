#include "core/fileops/copyfile.h"

#include "core/fileops/pendingcopy.h"
#include "core/io/fileerror.h"

#include <cerrno>
#include <unistd.h>

namespace lumetra {

Status copyFileNoReplace(const std::filesystem::path& source,
                         const std::filesystem::path& destination, const CopyProgress& progress,
                         FileSystemCalls& calls) {
    Result<PendingCopy> pending = PendingCopy::write(source, destination, progress, calls);
    if (!pending) {
        return pending.error();
    }
    // On disk before it has a name: a move deletes its source once this returns.
    if (::fsync(pending->fd()) != 0) {
        return fileError("Cannot write file", destination, errno);
    }
    return pending.value().publish();
}

} // namespace lumetra
