#pragma once

#include <filesystem>
#include <system_error>

// True when the path names something that exists but is not a regular file: a folder, FIFO,
// socket or device. No viewer may open one: a FIFO blocks the reader until a writer comes, a
// device may never end. The link is followed; a missing file is not refused here (its viewer
// reports it).
inline bool isNonRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto type = std::filesystem::status(path, error).type();
    return !error && type != std::filesystem::file_type::regular &&
           type != std::filesystem::file_type::not_found;
}
