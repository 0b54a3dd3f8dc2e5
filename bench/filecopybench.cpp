// Copy To against cp, from one folder to another on the same file system:
//   filecopy_bench [FOLDER] [MEGABYTES]
// one file of MEGABYTES (default 2048, i.e. 2 GiB) of random data, then 5,000 files of 4 KiB.
// FOLDER (default the temp folder) holds the sources and both copies. Every run starts with the
// sources in the page cache and no dirty pages. copyFileNoReplace flushes each copy to disk
// before naming it and cp does not, so cp followed by sync is shown too: what the flush costs.
#include "childtime.h"
#include "core/fileops/copyfile.h"
#include "randomfile.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int SmallFiles = 5000;
constexpr std::uint64_t SmallSize = 4096;

template <class Run> double secondsOf(Run run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double ours = -1;
    double cp = -1;
    double cpSync = -1; // cp, then sync() until its writes are on disk
};

// Copies each source into folder, ours first; false when either program failed.
bool measure(const std::vector<fs::path>& sources, const fs::path& folder, Figures& figures) {
    fs::create_directories(folder / "lumetra");
    fs::create_directories(folder / "cp");
    ::sync();
    bool copied = true;
    figures.ours = secondsOf([&] {
        for (const fs::path& source : sources) {
            copied = copied &&
                     lumetra::copyFileNoReplace(source, folder / "lumetra" / source.filename());
        }
    });
    ::sync();
    std::vector<std::string> command{"cp"};
    for (const fs::path& source : sources) {
        command.push_back(source.string());
    }
    command.push_back((folder / "cp").string());
    figures.cp = childSeconds(command);
    figures.cpSync = figures.cp + secondsOf([] { ::sync(); });
    return copied && figures.cp >= 0;
}

void print(const char* what, const Figures& figures) {
    std::printf("%s lumetra_s=%.3f cp_s=%.3f ratio=%.2f cp_sync_s=%.3f ratio_to_cp_sync=%.2f\n",
                what, figures.ours, figures.cp, figures.ours / figures.cp, figures.cpSync,
                figures.ours / figures.cpSync);
}

} // namespace

int main(int argc, char* argv[]) {
    const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) /
                            ("lumetra-filecopy-bench-" + std::to_string(::getpid()));
    const std::uint64_t megabytes = argc > 2 ? std::stoull(argv[2]) : 2048;
    fs::create_directories(folder / "large");
    fs::create_directories(folder / "small");
    const fs::path large = folder / "large" / "large.bin";
    writeRandomFile(large, megabytes << 20);
    std::vector<fs::path> small;
    for (int i = 0; i < SmallFiles; ++i) {
        small.push_back(folder / "small" / ("file" + std::to_string(i) + ".bin"));
        writeRandomFile(small.back(), SmallSize);
    }

    Figures largeFigures;
    Figures smallFigures;
    const bool measured = measure({large}, folder / "large-copies", largeFigures) &&
                          measure(small, folder / "small-copies", smallFigures);
    fs::remove_all(folder);
    if (!measured) {
        std::fprintf(stderr, "filecopy_bench: a copy failed\n");
        return 1;
    }
    print(("bytes=" + std::to_string(megabytes << 20)).c_str(), largeFigures);
    print(("files=" + std::to_string(SmallFiles) + "x" + std::to_string(SmallSize)).c_str(),
          smallFigures);
    return 0;
}
