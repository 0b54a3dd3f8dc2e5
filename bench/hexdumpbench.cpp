// Throughput of the "HEX mode" dump against xxd writing the same bytes as plain hex:
//   hexdump_bench [BYTES] [FOLDER] [RUNS]
// BYTES of random data (default 1 GiB) go to a file in FOLDER (default the temp folder); each
// program runs RUNS times (default 3) and its best run counts, as the first run in a virtual
// machine often pays for memory the host has yet to hand over. Every run starts with the
// source in the page cache and no dirty pages. The dump is flushed to disk before it is
// renamed, xxd's output is not: on a tmpfs such as /dev/shm neither waits for a disk.
#include "core/text/hexdump.h"
#include "randomfile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

template <class Run> double secondsOf(Run run) {
    ::sync(); // earlier writes must not be flushed on this run's time
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t size = argc > 1 ? std::stoull(argv[1]) : std::uint64_t{1} << 30;
    const fs::path folder = (argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path()) /
                            ("lumetra-hexdump-bench-" + std::to_string(::getpid()));
    const int runs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 3;
    fs::create_directories(folder);
    const fs::path source = folder / "source.bin";
    const fs::path dump = folder / "dump.txt";
    writeRandomFile(source, size);

    const std::uint64_t expected = size / 16 * 50 + (size % 16 == 0 ? 0 : size % 16 * 3 + 2);
    double ours = 0;
    for (int run = 0; run < runs; ++run) {
        bool dumped = false;
        const double seconds =
            secondsOf([&] { dumped = lumetra::writeHexDump(source, dump).ok(); });
        if (!dumped || fs::file_size(dump) != expected) {
            std::fprintf(stderr, "hexdump_bench: the dump failed or has the wrong size\n");
            fs::remove_all(folder);
            return 1;
        }
        fs::remove(dump);
        ours = run == 0 ? seconds : std::min(ours, seconds);
    }

    double theirs = 0;
    if (std::system("command -v xxd > /dev/null 2>&1") == 0) {
        const std::string command =
            "xxd -u -p -c16 '" + source.string() + "' > '" + (folder / "xxd.txt").string() + "'";
        for (int run = 0; run < runs; ++run) {
            bool dumped = false;
            const double seconds = secondsOf([&] { dumped = std::system(command.c_str()) == 0; });
            fs::remove(folder / "xxd.txt");
            if (dumped) {
                theirs = theirs == 0 ? seconds : std::min(theirs, seconds);
            }
        }
    } else {
        std::fprintf(stderr, "hexdump_bench: xxd is not installed (Debian package xxd)\n");
    }
    fs::remove_all(folder);

    const double megabytes = static_cast<double>(size) / 1e6;
    std::printf("bytes=%llu lumetra_MBps=%.1f", static_cast<unsigned long long>(size),
                megabytes / ours);
    if (theirs > 0) {
        std::printf(" xxd_MBps=%.1f ratio=%.1f\n", megabytes / theirs, theirs / ours);
    } else {
        std::printf(" xxd_MBps=n/a ratio=n/a\n");
    }
    return 0;
}
