#pragma once

#include "core/fileops/copyprogress.h"
#include "core/fileops/filesystemcalls.h"
#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Copies the regular file source to the new name destination, with its modification time and
// permission bits (never set-user-ID or set-group-ID). The copy is written unnamed, or under a
// hidden temporary name, in the destination's folder, flushed to disk and only then linked to
// its name: it fails with EEXIST rather than replace anything there, also something created
// during the copy, and a failure or cancel (ECANCELED) leaves no file behind. A copy onto the
// source itself fails with EINVAL. Error codes are errno values; messages read
// "Cannot write file "<destination>". <reason>" and the like.
Status copyFileNoReplace(const std::filesystem::path& source,
                         const std::filesystem::path& destination,
                         const CopyProgress& progress = {},
                         FileSystemCalls& calls = FileSystemCalls::real());

} // namespace lumetra
