// lumetra-cli as a whole process against the tools it stands beside:
//   cli_bench [RUNS] [LUMETRA_CLI]
// Start-up (`lumetra-cli --help` against `objdump --version`), the executable report of a DLL
// with 20,000 exports and 5,000 imports built with mingw (`lumetra-cli exe-report` against
// `objdump -p`) and the listing of a one-entry zip (`lumetra-cli archive-list` against
// `bsdtar -tvf`). Each pair runs RUNS times (default 200), output to /dev/null, the two
// programs taking turns so that other load on the machine falls on both alike; the medians
// count. LUMETRA_CLI defaults to the lumetra-cli beside this program.
#include "childtime.h"
#include "mingwdll.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Command = std::vector<std::string>;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints the medians of both commands in milliseconds and their ratio, or why there are none.
void compare(const char* label, const Command& ours, const Command& theirs, int runs) {
    std::vector<double> oursSeconds;
    std::vector<double> theirsSeconds;
    for (int i = 0; i < runs; ++i) {
        oursSeconds.push_back(childSeconds(ours));
        theirsSeconds.push_back(childSeconds(theirs));
    }
    const auto failed = [](const std::vector<double>& seconds) {
        return std::any_of(seconds.begin(), seconds.end(), [](double s) { return s < 0; });
    };
    if (failed(oursSeconds) || failed(theirsSeconds)) {
        std::printf("%-13s n/a: %s failed\n", label,
                    (failed(oursSeconds) ? ours : theirs).front().c_str());
        return;
    }
    const double oursMs = medianOf(oursSeconds) * 1e3;
    const double theirsMs = medianOf(theirsSeconds) * 1e3;
    std::printf("%-13s lumetra_cli_ms=%.2f %s_ms=%.2f lumetra/%s=%.2f\n", label, oursMs,
                theirs.front().c_str(), theirsMs, theirs.front().c_str(), oursMs / theirsMs);
}

fs::path besideThisProgram(const char* name) {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / name;
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 200;
    const std::string cli = argc > 2 ? argv[2] : besideThisProgram("lumetra-cli").string();
    if (::access(cli.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "cli_bench: %s is not an executable\n", cli.c_str());
        return 1;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("lumetra-cli-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    compare("startup", {cli, "--help"}, {"objdump", "--version"}, runs);

    const fs::path dll = folder / "big.dll";
    if (!mingwAvailable() || !buildMingwDll(folder, dll, 20000, 5000)) {
        std::printf("exe-report    n/a: building the DLL needs i686-w64-mingw32-gcc\n");
    } else {
        compare("exe-report", {cli, "exe-report", dll.string()}, {"objdump", "-p", dll.string()},
                runs);
    }

    const fs::path zip = folder / "one.zip";
    std::ofstream(folder / "one.txt") << "one entry\n";
    const std::string zipCommand = "cd '" + folder.string() + "' && zip -q one.zip one.txt";
    if (std::system(zipCommand.c_str()) != 0) {
        std::printf("archive-list  n/a: making the zip needs zip\n");
    } else {
        compare("archive-list", {cli, "archive-list", zip.string()},
                {"bsdtar", "-tvf", zip.string()}, runs);
    }
    fs::remove_all(folder);
    return 0;
}
