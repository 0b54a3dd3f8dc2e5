#pragma once

#include "core/desktop/execline.h"
#include "core/result.h"

#include <filesystem>

namespace lumetra {

// Starts the command line's program, found in PATH, in folder, detached: it outlives this
// program, and nothing waits for it. The arguments reach it as they are, bytes and all, with
// no shell between. Fails with the errno of the start, ENOENT for a program that is not there.
Status launchDetached(const CommandLine& command, const std::filesystem::path& folder);

} // namespace lumetra
