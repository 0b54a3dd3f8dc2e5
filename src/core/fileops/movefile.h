#pragma once

#include "core/fileops/copyprogress.h"
#include "core/fileops/filesystemcalls.h"
#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Moves source to the new name destination without ever replacing what is there (EEXIST); a
// move onto the source itself fails with EINVAL. Within one file system the entry is renamed
// and progress is not called. Across file systems the file is copied as copyFileNoReplace()
// does, and the source is deleted only once the copy is complete and on disk; a failed or
// cancelled copy leaves the source as it was. Error codes are errno values.
Status moveFileNoReplace(const std::filesystem::path& source,
                         const std::filesystem::path& destination,
                         const CopyProgress& progress = {},
                         FileSystemCalls& calls = FileSystemCalls::real());

} // namespace lumetra
