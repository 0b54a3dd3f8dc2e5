#pragma once

#include "core/text/codepage.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace lumetra {

// Points where tests look into a running search or stand in for the file system.
struct SearchHooks {
    // Before a folder is opened; false makes it one that cannot be read.
    std::function<bool(const std::string& folder)> mayOpenFolder;
    // Before a file's contents are opened; false makes it one that cannot be read.
    std::function<bool(const std::string& file)> mayReadFile;
    // After each block of a file's contents has been read.
    std::function<void(const std::string& file)> afterBlock;
};

struct SearchOptions {
    // The code page whose upper-casing folds file contents (the AnsiCodePage setting).
    std::string codePage = std::string(DefaultCodePage);
    // Worker threads; 0 means one per processor.
    unsigned threads = 0;
    // Bytes of a file read at a time.
    std::size_t blockSize = std::size_t(1) << 20;
    // Size and modification time of the files found by name or type (one stat each); without
    // them those are 0, for callers that want paths only.
    bool fileDetails = true;
    // How often found files and the path being examined are reported.
    std::chrono::milliseconds reportInterval{100};
    SearchHooks hooks;
};

} // namespace lumetra
