// Archive listing and extraction against the command-line tools:
//   archive_bench [MEGABYTES] [ENTRIES]
// Listing: a zip and a .tar.gz of ENTRIES small files (default 50,000) in 50 folders, listed
// by listArchive and by `bsdtar -tvf FILE > /dev/null`; medians of 5 runs, and how soon the
// first entry reached onEntry. Extraction: a zip of about MEGABYTES (default 2048) of text in
// 16 files, made with zip's default compression, extracted by extractArchive and by
// `unzip -q -o FILE -d DIR`; the better of 3 runs each, the output removed between runs.
#include "childtime.h"
#include "core/archive/archiveextractor.h"
#include "core/archive/archivelisting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

void makeTree(const fs::path& tree, int entries) {
    for (int i = 0; i < entries; ++i) {
        const fs::path folder = tree / ("folder" + std::to_string(i % 50));
        if (i < 50) {
            fs::create_directories(folder);
        }
        std::ofstream(folder / ("file" + std::to_string(i) + ".txt")) << "entry " << i << '\n';
    }
}

// Text of random words, which deflate shrinks to about a third.
void makeText(const fs::path& file, std::uint64_t bytes, unsigned seed) {
    static const char* const Words[] = {"archive", "folder",  "viewer",  "preview",   "lumetra",
                                        "extract", "listing", "central", "directory", "entry",
                                        "the",     "of",      "and",     "a",         "to"};
    std::mt19937 random(seed);
    std::string block;
    std::ofstream out(file, std::ios::binary);
    for (std::uint64_t written = 0; written < bytes;) {
        block.clear();
        while (block.size() < (1 << 20)) {
            block += Words[random() % 15];
            block += random() % 12 == 0 ? '\n' : ' ';
            block += std::to_string(random() % 1000);
        }
        const std::uint64_t take = std::min<std::uint64_t>(block.size(), bytes - written);
        out.write(block.data(), static_cast<std::streamsize>(take));
        written += take;
    }
}

struct ListingTimes {
    double totalMs = 0;
    double firstEntryMs = 0;
    std::size_t entries = 0;
};

ListingTimes timeListing(const fs::path& archive) {
    std::vector<double> totals;
    std::vector<double> firsts;
    std::size_t entries = 0;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        double first = -1;
        const auto listing = lumetra::listArchive(archive, [&](const lumetra::ArchiveEntry&) {
            if (first < 0) {
                first = secondsSince(start);
            }
        });
        totals.push_back(secondsSince(start) * 1e3);
        firsts.push_back(first * 1e3);
        entries = listing.entries.size();
    }
    return {medianOf(totals), medianOf(firsts), entries};
}

double bsdtarListingMs(const fs::path& archive) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const double seconds = childSeconds({"bsdtar", "-tvf", archive.string()});
        if (seconds < 0) {
            return -1;
        }
        times.push_back(seconds * 1e3);
    }
    return medianOf(times);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::uint64_t megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2048;
    const int entries = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50000;
    if (!run("command -v zip unzip bsdtar tar > /dev/null 2>&1")) {
        std::fprintf(stderr, "archive_bench: needs zip, unzip, bsdtar and tar\n");
        return 1;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("lumetra-archive-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string in = "cd '" + folder.string() + "' && ";

    makeTree(folder / "tree", entries);
    if (!run(in + "zip -q -r list.zip tree && tar czf list.tar.gz tree")) {
        std::fprintf(stderr, "archive_bench: making the listing archives failed\n");
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(folder / "tree");
    for (const char* name : {"list.zip", "list.tar.gz"}) {
        const ListingTimes ours = timeListing(folder / name);
        const double theirs = bsdtarListingMs(folder / name);
        std::printf("list %-11s entries=%zu lumetra_ms=%.1f first_entry_ms=%.2f "
                    "bsdtar_tvf_ms=%.1f bsdtar/lumetra=%.2f\n",
                    name, ours.entries, ours.totalMs, ours.firstEntryMs, theirs,
                    theirs / ours.totalMs);
    }

    const fs::path data = folder / "data";
    fs::create_directories(data);
    const std::uint64_t perFile = megabytes * (1 << 20) / 16;
    for (unsigned i = 0; i < 16; ++i) {
        makeText(data / ("chunk" + std::to_string(i) + ".txt"), perFile, i + 1);
    }
    if (!run(in + "zip -q -r big.zip data")) {
        std::fprintf(stderr, "archive_bench: making the big zip failed\n");
        fs::remove_all(folder);
        return 1;
    }
    fs::remove_all(data);
    const fs::path big = folder / "big.zip";
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int i = 0; i < 3; ++i) {
        const fs::path out = folder / "ours";
        lumetra::ExtractOptions options;
        options.targetFolder = out;
        const auto start = Clock::now();
        const auto result = lumetra::extractArchive(big, options, {});
        ours.push_back(secondsSince(start));
        if (result.error || result.failed > 0) {
            std::fprintf(stderr, "archive_bench: extraction failed\n");
        }
        fs::remove_all(out);
        const fs::path unzipOut = folder / "theirs";
        theirs.push_back(
            childSeconds({"unzip", "-q", "-o", big.string(), "-d", unzipOut.string()}));
        fs::remove_all(unzipOut);
    }
    const double oursBest = *std::min_element(ours.begin(), ours.end());
    const double theirsBest = *std::min_element(theirs.begin(), theirs.end());
    std::printf("extract zip_mb=%.0f unpacked_mb=%llu lumetra_s=%.2f unzip_q_s=%.2f "
                "lumetra/unzip=%.2f\n",
                static_cast<double>(fs::file_size(big)) / (1 << 20),
                static_cast<unsigned long long>(megabytes), oursBest, theirsBest,
                oursBest / theirsBest);
    fs::remove_all(folder);
    return 0;
}
