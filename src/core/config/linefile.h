#pragma once

#include "core/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Line files hold one value per line and are always read and written whole.

// CR LF, a lone LF and a lone CR each end a line; a NUL ends the text. Text after the last
// line end is a last line. Nothing is trimmed and empty lines are kept as empty values.
std::vector<std::string> splitLines(std::string_view text);

// Every line followed by CR LF, the last one included.
std::string joinLines(const std::vector<std::string>& lines);

// A missing or unreadable file is an error; an empty file has no lines.
Result<std::vector<std::string>> readLineFile(const std::filesystem::path& path);

Status writeLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Number of whole entries of entrySize lines each; a trailing partial entry is ignored.
std::size_t entryCount(const std::vector<std::string>& lines, std::size_t entrySize);

} // namespace lumetra
