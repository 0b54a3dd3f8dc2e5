#include "core/fileops/deletefile.h"

#include "core/io/fileerror.h"

#include <cerrno>
#include <unistd.h>

namespace lumetra {

Status deleteFile(const std::filesystem::path& path) {
    // unlink() removes the entry without following a link, and Linux refuses it for a folder.
    if (::unlink(path.c_str()) != 0) {
        return fileError("Cannot delete file", path, errno);
    }
    return success();
}

} // namespace lumetra
