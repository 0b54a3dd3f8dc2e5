#pragma once

#include "core/result.h"

#include <filesystem>
#include <string_view>

namespace lumetra {

// An errno failure on a file, worded for the user: What "<path>". <reason>.
Error fileError(std::string_view what, const std::filesystem::path& path, int code);

} // namespace lumetra
