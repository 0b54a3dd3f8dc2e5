// Copy To against cp, from one folder to another on the same file system:
//   filecopy_bench [FOLDER] [MEGABYTES]
// one file of MEGABYTES (default 2048, i.e. 2 GiB) of random data, then 5,000 files of 4 KiB.
// FOLDER (default the temp folder) holds the sources and both copies. Every run starts with the
// sources in the page cache and no dirty pages; medians of three rounds are shown. Our copies run
// as Copy To runs them, on a worker thread behind the progress dialog, while a 1 ms heartbeat on
// the window's thread measures its longest stall. Our copies reach the disk before they are named
// and cp's do not, so cp followed by sync is shown too: what the flush costs.
#include "app/filetransfer.h"
#include "childtime.h"
#include "heartbeat.h"
#include "randomfile.h"

#include <QApplication>
#include <QMainWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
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

// The disk's pace varies from run to run: each copy is made Rounds times, ours and cp taking
// turns to go first, and the medians are shown.
constexpr int Rounds = 3;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double oursOnce(QWidget* window, const QStringList& paths, const fs::path& folder,
                qint64& longestStallMs) {
    fs::create_directories(folder);
    ::sync();
    Heartbeat heartbeat;
    heartbeat.start();
    FileTransferOutcome outcome;
    const double seconds = secondsOf([&] {
        outcome = runFileTransfer(window, paths, QString::fromStdString(folder.native()), false);
    });
    longestStallMs = std::max(longestStallMs, heartbeat.longest());
    return outcome.done == paths.size() ? seconds : -1;
}

// cp's time, and that of cp and the sync after it.
std::pair<double, double> cpOnce(const std::vector<fs::path>& sources, const fs::path& folder) {
    fs::create_directories(folder);
    ::sync();
    std::vector<std::string> command{"cp"};
    for (const fs::path& source : sources) {
        command.push_back(source.string());
    }
    command.push_back(folder.string());
    const double seconds = childSeconds(command);
    return {seconds, seconds + secondsOf([] { ::sync(); })};
}

// Copies the sources into folder, both ways, Rounds times; false when either program failed.
bool measure(QWidget* window, const std::vector<fs::path>& sources, const fs::path& folder,
             Figures& figures) {
    QStringList paths;
    for (const fs::path& source : sources) {
        paths.append(QString::fromStdString(source.native()));
    }
    std::vector<double> ours;
    std::vector<double> cp;
    std::vector<double> cpSync;
    for (int round = 0; round < Rounds; ++round) {
        const auto runOurs = [&] {
            ours.push_back(oursOnce(window, paths, folder / "lumetra", figures.longestStallMs));
        };
        const auto runCp = [&] {
            const auto [seconds, withSync] = cpOnce(sources, folder / "cp");
            cp.push_back(seconds);
            cpSync.push_back(withSync);
        };
        if (round % 2 == 0) {
            runOurs();
            runCp();
        } else {
            runCp();
            runOurs();
        }
        if (ours.back() < 0 || cp.back() < 0) {
            return false;
        }
        fs::remove_all(folder);
    }
    figures.ours = median(ours);
    figures.cp = median(cp);
    figures.cpSync = median(cpSync);
    return true;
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
