#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumetra {

// A file a search found: one row of the found-files list.
struct FoundFile {
    std::string path; // the start folder as given, then the names as the file system has them
    std::uint64_t size = 0;
    std::chrono::sys_time<std::chrono::nanoseconds> modified;
};

} // namespace lumetra
