// Copy To against cp, from one folder to another on the same file system:
//   filecopy_bench [FOLDER] [MEGABYTES]
// one file of MEGABYTES (default 2048, i.e. 2 GiB) of random data, then 5,000 files of 4 KiB.
// FOLDER (default the temp folder) holds the sources and both copies. Every run starts with the
// sources in the page cache and no dirty pages. Our copies run as Copy To runs them, on a worker
// thread behind the progress dialog, while a 1 ms heartbeat on the window's thread measures its
// longest stall. Our copies reach the disk before they are named and cp's do not, so cp
// followed by sync is shown too: what the flush costs.
#include "app/filetransfer.h"
#include "childtime.h"
#include "heartbeat.h"
#include "randomfile.h"

#include <QApplication>
#include <QMainWindow>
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
    qint64 longestStallMs = -1;
};

// Copies each source into folder, ours first; false when either program failed.
bool measure(QWidget* window, const std::vector<fs::path>& sources, const fs::path& folder,
             Figures& figures) {
    fs::create_directories(folder / "lumetra");
    fs::create_directories(folder / "cp");
    ::sync();
    QStringList paths;
    for (const fs::path& source : sources) {
        paths.append(QString::fromStdString(source.native()));
    }
    Heartbeat heartbeat;
    heartbeat.start();
    FileTransferOutcome outcome;
    figures.ours = secondsOf([&] {
        outcome = runFileTransfer(window, paths,
                                  QString::fromStdString((folder / "lumetra").native()), false);
    });
    figures.longestStallMs = heartbeat.longest();
    const bool copied = outcome.done == paths.size();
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
    std::printf("%s lumetra_s=%.3f cp_s=%.3f ratio=%.2f cp_sync_s=%.3f ratio_to_cp_sync=%.2f "
                "longest_ui_stall_ms=%lld\n",
                what, figures.ours, figures.cp, figures.ours / figures.cp, figures.cpSync,
                figures.ours / figures.cpSync, static_cast<long long>(figures.longestStallMs));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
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
    const bool measured = measure(&window, {large}, folder / "large-copies", largeFigures) &&
                          measure(&window, small, folder / "small-copies", smallFigures);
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
