// File search through lumetra-cli against ripgrep and find:
//   search_bench [RUNS] [LUMETRA_CLI] [--keep FOLDER]
// Contents: a tree of 20,000 files totalling 1 GB (text and binary mixed) in 200 folders, one
// keyword in a few hundred of them; `lumetra-cli search DIR --body --no-name [--case] KEYWORD`
// against `rg -l -F --binary [-i] KEYWORD DIR`. Names: 200,000 empty files in 2,000 folders;
// `lumetra-cli search DIR [--case] KEYWORD` against `find DIR -name '*KEYWORD*'`. The page
// cache is warm (each command runs once first); then each pair runs RUNS times (default 5),
// taking turns; medians count, and lumetra-cli's peak memory (ru_maxrss) is the largest seen.
// Both tools must report the same files. The trees are made in the temp folder and removed,
// unless --keep names a folder to make them in once and reuse.
// ripgrep: `apt-get install ripgrep`; scripts/install-packages.sh leaves it out, as benchmarks
// do not run in CI.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Command = std::vector<std::string>;

constexpr const char* Keyword = "QuokkaSentinel";
constexpr const char* NameKeyword = "quokka";

struct ChildRun {
    double seconds = -1; // negative when the program failed or could not start
    long maxRssKb = 0;
};

// Runs command with its output to outputFile (or /dev/null), timing it and taking its peak
// memory from wait4.
ChildRun runChild(const Command& command, const std::string& outputFile = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 0;
    struct rusage usage {};
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
        wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
        (WEXITSTATUS(status) == 0 || (command.front() == "rg" && WEXITSTATUS(status) == 1))) {
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.maxRssKb = usage.ru_maxrss;
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

std::set<std::string> linesOf(const fs::path& file) {
    std::set<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times both commands and prints the medians, their ratio and our peak memory, after checking
// that they report the same files.
void compare(const char* label, const Command& ours, const Command& theirs, int runs,
             const fs::path& scratch) {
    const fs::path oursOut = scratch / "ours.txt";
    const fs::path theirsOut = scratch / "theirs.txt";
    const ChildRun warmOurs = runChild(ours, oursOut);
    const ChildRun warmTheirs = runChild(theirs, theirsOut);
    if (warmOurs.seconds < 0 || warmTheirs.seconds < 0) {
        std::printf("%-22s n/a: %s failed or is not installed\n", label,
                    (warmOurs.seconds < 0 ? ours : theirs).front().c_str());
        return;
    }
    const std::set<std::string> oursFound = linesOf(oursOut);
    const std::set<std::string> theirsFound = linesOf(theirsOut);
    std::vector<double> oursSeconds;
    std::vector<double> theirsSeconds;
    long maxRssKb = warmOurs.maxRssKb;
    for (int i = 0; i < runs; ++i) {
        const ChildRun a = runChild(ours);
        const ChildRun b = runChild(theirs);
        oursSeconds.push_back(a.seconds);
        theirsSeconds.push_back(b.seconds);
        maxRssKb = std::max(maxRssKb, a.maxRssKb);
    }
    const double oursMs = medianOf(oursSeconds) * 1e3;
    const double theirsMs = medianOf(theirsSeconds) * 1e3;
    std::printf("%-22s lumetra_ms=%.1f %s_ms=%.1f ratio=%.2f lumetra_peak_mb=%.1f found=%zu%s\n",
                label, oursMs, theirs.front().c_str(), theirsMs, oursMs / theirsMs,
                maxRssKb / 1024.0, oursFound.size(), oursFound == theirsFound ? "" : " MISMATCH");
    if (oursFound != theirsFound)
        std::printf("  %s found %zu\n", theirs.front().c_str(), theirsFound.size());
}

// prefix followed by n, built up in place (GCC 12 warns wrongly about "x" + std::to_string(n)).
std::string numbered(const char* prefix, int n) {
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

// Words and lines like source code and prose; the keyword goes in at random places of some.
std::string textOf(std::size_t bytes, std::mt19937& random) {
    static const char* const Words[] = {"the",    "of",     "and",  "return", "int",     "const",
                                        "value",  "search", "file", "folder", "preview", "string",
                                        "while",  "for",    "if",   "else",   "class",   "struct",
                                        "public", "void",   "size", "buffer", "read",    "Lumetra"};
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        text += Words[random() % (sizeof Words / sizeof *Words)];
        text += random() % 9 == 0 ? '\n' : ' ';
    }
    text.resize(bytes);
    return text;
}

std::string binaryOf(std::size_t bytes, std::mt19937& random) {
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; i += 4) {
        const std::uint32_t word = random();
        // A quarter of zero bytes, as in executables and images.
        std::memcpy(&data[i], &word, std::min<std::size_t>(4, bytes - i));
        if (word % 4 == 0)
            data[i] = '\0';
    }
    return data;
}

// 20,000 files of 1 KB to 300 KB, about 1 GB in all; every 60th holds the keyword, every
// 120th in other case.
void makeContentTree(const fs::path& tree) {
    std::mt19937 random(20240601);
    std::uint64_t total = 0;
    for (int i = 0; i < 20000; ++i) {
        const fs::path folder = tree / numbered("d", i % 20) / numbered("s", i % 200);
        if (i < 200)
            fs::create_directories(folder);
        // Sizes skewed towards small files, averaging about 52 KB.
        const double u = std::uniform_real_distribution<double>(0, 1)(random);
        const auto size = static_cast<std::size_t>(1024 + u * u * u * 210000);
        const bool binary = i % 5 < 2;
        std::string content = binary ? binaryOf(size, random) : textOf(size, random);
        if (i % 60 == 7) {
            const std::string keyword = i % 120 == 7 ? "quokkasentinel" : Keyword;
            content.replace(random() % (size - keyword.size()), keyword.size(), keyword);
        }
        total += size;
        std::ofstream(folder / (numbered("f", i) + (binary ? ".bin" : ".txt")), std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    std::printf("content tree: 20000 files, %.0f MB\n", total / 1e6);
}

// 200,000 empty files in 2,000 folders; every 2,000th has the keyword in its name.
void makeNameTree(const fs::path& tree) {
    for (int i = 0; i < 200000; ++i) {
        const fs::path folder = tree / numbered("n", i % 20) / numbered("m", i % 2000);
        if (i < 2000)
            fs::create_directories(folder);
        std::string name = numbered("file_", i);
        if (i % 2000 == 11)
            name.append("_").append(NameKeyword);
        name += ".dat";
        std::ofstream(folder / name);
    }
    std::printf("name tree: 200000 files\n");
}

fs::path besideThisProgram(const char* name) {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path() / name;
}

} // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    fs::path keep;
    if (const auto k = std::find(arguments.begin(), arguments.end(), "--keep");
        k != arguments.end() && k + 1 != arguments.end()) {
        keep = *(k + 1);
        arguments.erase(k, k + 2);
    }
    const int runs = !arguments.empty() ? std::max(1, std::stoi(arguments[0])) : 5;
    const std::string cli =
        arguments.size() > 1 ? arguments[1] : besideThisProgram("lumetra-cli").string();
    if (::access(cli.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "search_bench: %s is not an executable\n", cli.c_str());
        return 1;
    }
    const fs::path folder =
        !keep.empty() ? keep
                      : fs::temp_directory_path() / numbered("lumetra-search-bench-", ::getpid());
    const fs::path contents = folder / "contents";
    const fs::path names = folder / "names";
    // The marker says the trees are whole; a folder holding anything else is not ours to fill.
    const fs::path complete = folder / "search-bench-trees-complete";
    if (!fs::exists(complete)) {
        std::error_code error;
        if (fs::exists(folder) && !fs::is_empty(folder, error)) {
            std::fprintf(stderr, "search_bench: %s is not empty\n", folder.c_str());
            return 1;
        }
        fs::create_directories(folder);
        makeContentTree(contents);
        makeNameTree(names);
        std::ofstream(complete).close();
    }

    compare("contents",
            {cli, "search", contents.string(), "--body", "--no-name", "--case", Keyword},
            {"rg", "-l", "-F", "--binary", Keyword, contents.string()}, runs, folder);
    compare("contents -i", {cli, "search", contents.string(), "--body", "--no-name", Keyword},
            {"rg", "-l", "-F", "--binary", "-i", Keyword, contents.string()}, runs, folder);
    compare("names", {cli, "search", names.string(), "--case", NameKeyword},
            {"find", names.string(), "-name", std::string("*") + NameKeyword + "*"}, runs, folder);
    compare("names -i", {cli, "search", names.string(), NameKeyword},
            {"find", names.string(), "-iname", std::string("*") + NameKeyword + "*"}, runs, folder);
    compare("names -i vs -name", {cli, "search", names.string(), NameKeyword},
            {"find", names.string(), "-name", std::string("*") + NameKeyword + "*"}, runs, folder);
    if (keep.empty())
        fs::remove_all(folder);
    return 0;
}
