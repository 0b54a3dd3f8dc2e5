#pragma once

#include "core/result.h"

#include <filesystem>
#include <sys/stat.h>

namespace lumetra {

// Fails when the destination's name is taken, with EEXIST, or with EINVAL and a message that
// says so when it names the source file itself (another hard link, a symbolic link to it, the
// same path). source is the status of the file being copied or moved. A name taken after this
// check is caught by the no-replace call that publishes the file.
Status checkDestinationFree(const std::filesystem::path& sourcePath, const struct stat& source,
                            const std::filesystem::path& destination);

} // namespace lumetra
