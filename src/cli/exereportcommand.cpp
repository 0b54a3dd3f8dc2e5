#include "cli/exereportcommand.h"

#include "core/exe/exereport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <malloc.h>

int runExeReportCommand(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::cerr << "lumetra-cli: exe-report takes one FILE\n";
        return 2;
    }
    // The report of a large image is tens of thousands of strings in a growing vector. Large
    // blocks come from the heap instead of fresh mappings, so the memory each outgrown block
    // leaves behind is reused rather than faulted in anew: a fifth fewer page faults on a DLL
    // with 20,000 exports.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    std::vector<std::string> lines;
    lumetra::WriteExeReport(arguments[0], lines);
    // A file that cannot be read or is no PE image still gets its one-line report. The lines go
    // out in blocks, not as two stream calls each.
    constexpr std::size_t BlockSize = 1 << 16;
    std::string block;
    bool written = true;
    for (const std::string& line : lines) {
        block += line;
        block += '\n';
        if (block.size() >= BlockSize) {
            written = written && std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
            block.clear();
        }
    }
    written = written && std::fwrite(block.data(), 1, block.size(), stdout) == block.size();
    if (!written || std::fflush(stdout) != 0) {
        std::cerr << "lumetra-cli: cannot write the report: " << std::strerror(errno) << '\n';
        return 1;
    }
    return 0;
}
