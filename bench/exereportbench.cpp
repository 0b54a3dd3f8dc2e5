// The executable information report of a large DLL against objdump -p:
//   exereport_bench [RUNS]
// A DLL with 20,000 exported functions and 5,000 imports (from an import library made with
// dlltool) is built with mingw in the temp folder. WriteExeReport runs RUNS times (default 21)
// and so does `objdump -p FILE > /dev/null` as a child process; the medians of the wall times
// count. Memory is the growth of the peak resident size (VmHWM) over the report runs, against
// the size of the report text.
#include "childtime.h"
#include "core/exe/exereport.h"
#include "mingwdll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int ExportCount = 20000;
constexpr int ImportCount = 5000;

// A field of /proc/self/status in kB: VmHWM is the peak resident size so far.
long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ':';
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 21;
    if (!mingwAvailable()) {
        std::fprintf(stderr, "exereport_bench: needs i686-w64-mingw32-gcc and dlltool (Debian "
                             "package gcc-mingw-w64-i686)\n");
        return 1;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("lumetra-exereport-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path dll = folder / "big.dll";
    if (!buildMingwDll(folder, dll, ExportCount, ImportCount)) {
        std::fprintf(stderr, "exereport_bench: building the DLL failed\n");
        fs::remove_all(folder);
        return 1;
    }

    const long peakBefore = statusKb("VmHWM");
    std::vector<double> ours;
    std::size_t lineCount = 0;
    std::size_t reportBytes = 0;
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> lines;
        const auto start = std::chrono::steady_clock::now();
        lumetra::WriteExeReport(dll, lines);
        ours.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        lineCount = lines.size();
        reportBytes = 0;
        for (const std::string& line : lines) {
            reportBytes += line.size() + 1;
        }
    }
    const long peakAfter = statusKb("VmHWM");
    if (lineCount < ExportCount + ImportCount) {
        std::fprintf(stderr, "exereport_bench: the report lists %zu lines, too few\n", lineCount);
        fs::remove_all(folder);
        return 1;
    }

    std::vector<double> theirs;
    for (int i = 0; i < runs; ++i) {
        const double seconds = childSeconds({"objdump", "-p", dll.string()});
        if (seconds < 0) {
            theirs.clear();
            break;
        }
        theirs.push_back(seconds);
    }
    const auto fileSize = fs::file_size(dll);
    fs::remove_all(folder);

    const double oursMs = medianOf(ours) * 1e3;
    std::printf("dll_bytes=%llu exports=%d imports=%d report_lines=%zu report_bytes=%zu\n",
                static_cast<unsigned long long>(fileSize), ExportCount, ImportCount, lineCount,
                reportBytes);
    if (theirs.empty()) {
        std::printf("lumetra_ms=%.2f objdump_ms=n/a ratio=n/a\n", oursMs);
    } else {
        const double theirsMs = medianOf(theirs) * 1e3;
        std::printf("lumetra_ms=%.2f objdump_ms=%.2f objdump/lumetra=%.1f\n", oursMs, theirsMs,
                    theirsMs / oursMs);
    }
    const long growthKb = peakAfter - peakBefore;
    std::printf("peak_growth_kB=%ld peak_growth/report_bytes=%.2f\n", growthKb,
                static_cast<double>(growthKb) * 1024 / static_cast<double>(reportBytes));
    return 0;
}
