/*
 * Tests of the file search engine on real temporary trees. They check which files a search lists,
 * through types, names, bodies, links, pipes, sockets, and unreadable files and folders, and what
 * paths, sizes and times it reports. Most tests use the fixture's search, which calls searchBelow
 * on the fixture folder and returns relative paths with a summary. Others build a FileSearch
 * themselves, give it callbacks, call start and then wait, because results come only through those
 * callbacks. Hooks in SearchOptions stand in for permissions or hold worker threads between reads
 * and blocks, with a mutex and condition variable fixing the order of events across threads.
 */
#include "core/search/filesearch.h"
#include "core/search/kernelfilesystem.h"
#include "nonregularfiles.h"
#include "searchfixture.h"

#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace lumetra {
namespace {

using Paths = std::vector<std::string>;

class FileSearchTest : public testing::Test {
protected:
    void put(const std::string& relative, std::string_view bytes = "") {
        putFile(m_folder, relative, bytes);
    }
    // includeSubfolders defaults to true. Passing false limits the search to the fixture folder's
    // own files.
    SearchOutcome search(const Criteria& criteria, SearchOptions options = {},
                         bool includeSubfolders = true) {
        return searchBelow(m_folder.path(), criteria, std::move(options), includeSubfolders);
    }

    TempFolder m_folder;
};

TEST_F(FileSearchTest, WithoutKeywordsListsEveryFileOfTheTypes) {
    for (const char* file :
         {"a.txt", ".hidden", "noext", "sub/b.bin", "sub/.hiddendir/c", "sub/deeper/d.TXT"})
        put(file);
    // An empty folder whose name ends in '.txt' must not appear, because only files are listed.
    fs::create_directories(m_folder.path() / "empty/folder.txt");
    const Paths all = {".hidden",          "a.txt",     "noext",
                       "sub/.hiddendir/c", "sub/b.bin", "sub/deeper/d.TXT"};
    // Without keywords every file is listed, including hidden files and files in hidden folders.
    // Where to look makes no difference when there is nothing to look for.
    EXPECT_EQ(search({}).paths, all);
    EXPECT_EQ(search(Criteria().nowhere()).paths, all);
    EXPECT_EQ(search(Criteria().bodyOnly()).paths, all);
    EXPECT_EQ(search({}, {}, false).paths, (Paths{".hidden", "a.txt", "noext"}));
    // The type matches 'd.TXT' too, since the file's type is lower-cased before comparing.
    EXPECT_EQ(search(Criteria().ofTypes({"txt"})).paths, (Paths{"a.txt", "sub/deeper/d.TXT"}));
}

TEST_F(FileSearchTest, TypesAndKeywordsInNames) {
    for (const char* file : {"readme.TXT", "readme", "notes.txt.bak", "foobar.txt", "foo.txt",
                             "other.txt", "sub/FOO.htm"})
        put(file);
    struct Case {
        Criteria criteria;
        Paths found;
    };
    // Keywords here default to names only, so 'foo' finds 'sub/FOO.htm' by folding and only
    // matchCase drops it.
    const std::vector<Case> cases = {
        {Criteria().ofTypes({"txt"}), {"foo.txt", "foobar.txt", "other.txt", "readme.TXT"}},
        {Criteria().ofTypes({"TXT"}), {"foo.txt", "foobar.txt", "other.txt", "readme.TXT"}},
        {Criteria().ofTypes({".txt"}), {}},
        {Criteria().ofTypes({"htm", "bak"}), {"notes.txt.bak", "sub/FOO.htm"}},
        {Criteria().words({"foo", "bar"}), {"foobar.txt"}},
        {Criteria().words({"foo", "bar"}).either(), {"foo.txt", "foobar.txt", "sub/FOO.htm"}},
        {Criteria().words({"foo"}).matchCase(), {"foo.txt", "foobar.txt"}},
        {Criteria().words({"foo"}).ofTypes({"htm"}), {"sub/FOO.htm"}},
        {Criteria().words({"sub"}), {}}, // folder names are never matched
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.criteria).paths, c.found) << testing::PrintToString(c.criteria.keywords);
}

TEST_F(FileSearchTest, NamesFoldAtoZOnlyAndBodiesFoldWithTheCodePage) {
    put("CAF\xC3\x89.txt", "nothing to see");            // UTF-8 capital É in the name
    put("cp1252.txt", "un caf\xC9 au lait");             // windows-1252 É
    put("utf8.txt", "UN CAF\xC3\x89 AU LAIT");           // UTF-8 É
    put("scaron.txt", "\x9Ax at the start of the file"); // windows-1252 š
    struct Case {
        Criteria criteria;
        Paths found;
    };
    // Names fold ASCII only, so the lower-case UTF-8 keyword misses the capital in the name. Each
    // body keyword finds only the file written in its own encoding.
    const std::vector<Case> cases = {
        {Criteria().words({"caf\xC3\xA9"}), {}},
        {Criteria().words({"CAF\xC3\x89"}), {"CAF\xC3\x89.txt"}},
        {Criteria().words({"caf\xC3\xA9"}).bodyOnly(), {"utf8.txt"}},
        {Criteria().words({"caf\xE9"}).bodyOnly(), {"cp1252.txt"}},
        {Criteria().words({"caf\xE9"}).bodyOnly().matchCase(), {}},
        {Criteria().words({"\x9Ax"}).bodyOnly(), {"scaron.txt"}},
        {Criteria().words({"\x8AX"}).bodyOnly(), {"scaron.txt"}},
        {Criteria().words({"\x8AX"}).bodyOnly().matchCase(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.criteria).paths, c.found) << testing::PrintToString(c.criteria.keywords);

    // A different code page changes body folding. The keyword's three bytes must upper-case under
    // the windows-1251 table to the file's first three bytes.
    SearchOptions cyrillic;
    cyrillic.codePage = "windows-1251";
    put("cp1251.txt", "\xCF\xD0\xC8\xC2\xC5\xD2"); // ПРИВЕТ
    EXPECT_EQ(search(Criteria().words({"\xEF\xF0\xE8"}).bodyOnly(), cyrillic).paths,
              Paths{"cp1251.txt"});
}

TEST_F(FileSearchTest, ContentsAcrossTheMebibyteButNeverAcrossAZeroByte) {
    constexpr std::size_t Mebibyte = 1 << 20;
    // The 1 MiB mark is 1,048,576 bytes. 'KEYWORD' starts three bytes before it and ends three
    // after, so the match straddles the mark.
    std::string straddling(Mebibyte + 100, 'x');
    straddling.replace(Mebibyte - 3, 7, "KEYWORD");
    put("straddling.bin", straddling);
    std::string split(Mebibyte + 100, 'x');
    // The s suffix keeps all 8 bytes. A plain literal would stop at the zero and give only 'KEY'.
    split.replace(Mebibyte - 3, 8, "KEY\0WORD"s);
    put("split.bin", split);
    put("short.bin", "KEYWOR");
    put("exact.bin", "keyword");
    // The split copy and the six-byte file are not found, and the lower-case search still finds
    // the upper-case keyword.
    EXPECT_EQ(search(Criteria().words({"keyword"}).bodyOnly()).paths,
              (Paths{"exact.bin", "straddling.bin"}));
}

TEST_F(FileSearchTest, AFileFoundByNameIsNotRead) {
    put("foo.txt", "nothing");
    put("other.bin", "has foo inside");
    put("neither.bin", "nothing");
    std::mutex mutex;
    std::set<std::string> read;
    SearchOptions options;
    // Records each file name the engine asks to read. The mutex guards the set because the hook
    // may be called from several worker threads.
    options.hooks.mayReadFile = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        read.insert(fs::path(path).filename());
        return true;
    };
    EXPECT_EQ(search(Criteria().words({"foo"}).alsoBody(), options).paths,
              (Paths{"foo.txt", "other.bin"}));
    // foo.txt matched by name and was never asked for, while both other files had their bodies
    // checked.
    EXPECT_EQ(read, (std::set<std::string>{"neither.bin", "other.bin"}));
}

TEST_F(FileSearchTest, FilesThatCannotBeReadFailTheBodyTest) {
    put("readable.txt", "secret");
    put("hooked.txt", "secret");
    put("locked.txt", "secret");
    SearchOptions options;
    // Refusing a read through the hook acts like a file that cannot be opened.
    options.hooks.mayReadFile = [](const std::string& path) {
        return fs::path(path).filename() != "hooked.txt";
    };
    Paths expected = {"readable.txt"};
    // Root reads every file whatever its permissions; the hook stands in for them.
    if (::geteuid() == 0)
        expected.push_back("locked.txt");
    else
        fs::permissions(m_folder.path() / "locked.txt", fs::perms::none);
    // Unreadable files are simply not found, and the search goes on.
    EXPECT_EQ(search(Criteria().words({"secret"}).bodyOnly(), options).paths, sorted(expected));
}

TEST_F(FileSearchTest, FoldersThatCannotBeReadAreSkipped) {
    put("closed/inside.txt");
    put("open/visible.txt");
    put("open/closed/deeper.txt");
    SearchOptions options;
    // Folder paths reach the hook ending in a separator, so 'closed/' matches both closed folders.
    // The size check keeps substr from throwing on short paths.
    options.hooks.mayOpenFolder = [](const std::string& folder) {
        return folder.size() < 7 || folder.substr(folder.size() - 7) != "closed/";
    };
    const SearchOutcome outcome = search({}, options);
    EXPECT_EQ(outcome.paths, Paths{"open/visible.txt"});
    // Skipping folders is neither an error nor a stop.
    EXPECT_FALSE(outcome.summary.error);
    EXPECT_FALSE(outcome.summary.stopped);
}

TEST_F(FileSearchTest, FoldersWithoutReadPermissionAreSkipped) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder; FoldersThatCannotBeReadAreSkipped covers it";
    put("closed/inside.txt");
    put("open/visible.txt");
    fs::permissions(m_folder.path() / "closed", fs::perms::none);
    const SearchOutcome outcome = search({});
    // Restoring the mode right after the search leaves the folder readable so it can be deleted
    // afterwards.
    fs::permissions(m_folder.path() / "closed", fs::perms::owner_all);
    EXPECT_EQ(outcome.paths, Paths{"open/visible.txt"});
}

TEST_F(FileSearchTest, AStartFolderThatCannotBeReadIsTold) {
    put("file.txt");
    struct Case {
        fs::path folder;
        int error;
    };
    for (const Case& c :
         {Case{m_folder.path() / "missing", ENOENT}, Case{m_folder.path() / "file.txt", ENOTDIR}}) {
        const SearchOutcome outcome = searchBelow(c.folder, {});
        ASSERT_TRUE(outcome.summary.error) << c.folder;
        EXPECT_EQ(outcome.summary.error->code, c.error);
        EXPECT_NE(outcome.summary.error->message.find(c.folder.string()), std::string::npos);
        EXPECT_TRUE(outcome.paths.empty());
    }
    SearchOptions denied;
    // A refused start folder is reported as EACCES, whereas refused subfolders are skipped
    // silently.
    denied.hooks.mayOpenFolder = [](const std::string&) { return false; };
    const SearchOutcome outcome = search({}, denied);
    ASSERT_TRUE(outcome.summary.error);
    EXPECT_EQ(outcome.summary.error->code, EACCES);
}

TEST_F(FileSearchTest, LinksToFoldersAreNotFollowedAndLinksToFilesAreFiles) {
    put("real/file.txt", "link target");
    // Links to '.' and '..' would make the walk loop forever if followed.
    fs::create_directory_symlink(".", m_folder.path() / "real/loop");
    fs::create_directory_symlink("..", m_folder.path() / "real/up");
    fs::create_symlink("real/file.txt", m_folder.path() / "linked.txt");
    fs::create_symlink("missing.txt", m_folder.path() / "dangling.txt");
    // Links to files count as files, even a dangling one whose name is all there is.
    EXPECT_EQ(search({}).paths, (Paths{"dangling.txt", "linked.txt", "real/file.txt"}));
    // Only links with a readable target can have their bodies matched.
    EXPECT_EQ(search(Criteria().words({"target"}).bodyOnly()).paths,
              (Paths{"linked.txt", "real/file.txt"}));

    // A start folder reached through a link is the user's choice, and followed.
    const SearchOutcome throughLink = searchBelow(m_folder.path() / "real/up/real", {});
    EXPECT_EQ(throughLink.paths, Paths{"file.txt"});
}

TEST_F(FileSearchTest, FifosAndSocketsAreListedByNameButNeverOpened) {
    put("real.txt", "txt body");
    ASSERT_TRUE(makeFifo(m_folder.path() / "pipe.txt"));
    SocketFile socket(m_folder.path() / "sock.txt");
    ASSERT_TRUE(socket.ok());
    // The watchdog is armed for five seconds around both searches and must not have fired. This
    // shows the engine never opened the pipe, which is what would block it.
    FifoWatchdog watchdog(m_folder.path() / "pipe.txt", 5s);
    EXPECT_EQ(search(Criteria().words({"body"}).bodyOnly()).paths, Paths{"real.txt"});
    // A name match on 'txt' still lists the pipe and the socket.
    EXPECT_EQ(search(Criteria().words({"txt"}).alsoBody()).paths,
              (Paths{"pipe.txt", "real.txt", "sock.txt"}));
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired());
}

TEST_F(FileSearchTest, NamesAreBytes) {
    // Neither name is valid UTF-8, and single keyword bytes still match them as raw bytes.
    put("caf\xE9.txt", "");
    put("\xFF\xFE.bin", "");
    EXPECT_EQ(search(Criteria().words({"\xE9"})).paths, Paths{"caf\xE9.txt"});
    EXPECT_EQ(search(Criteria().words({"\xFF"})).paths, Paths{"\xFF\xFE.bin"});
}

TEST_F(FileSearchTest, PathsAreTheFolderAsGivenWithOneSeparator) {
    put("sub/file.txt");
    // With or without a trailing slash, each reported path has exactly one separator between the
    // folder and the relative part.
    for (const std::string& folder : {m_folder.path().string(), m_folder.path().string() + "/"}) {
        std::vector<std::string> paths;
        SearchCallbacks callbacks;
        callbacks.found = [&](std::vector<FoundFile>&& files) {
            for (const FoundFile& file : files)
                paths.push_back(file.path);
        };
        FileSearch search(folder, true, Criteria{}.info(), std::move(callbacks));
        ASSERT_TRUE(search.start());
        search.wait();
        EXPECT_EQ(paths, Paths{m_folder.path().string() + "/sub/file.txt"}) << folder;
    }
}

// Files found by name (also through a link, which gives its target's), and by contents.
TEST_F(FileSearchTest, RowsCarrySizeAndModificationTime) {
    put("sized.txt", "12345");
    put("body.bin", "a needle");
    fs::create_symlink("sized.txt", m_folder.path() / "sized-link.txt");
    for (const char* name : {"sized.txt", "body.bin"}) {
        // UTIME_OMIT keeps the access time, and the modification time is set to a fixed second
        // plus 123 ms.
        const timespec times[2] = {{0, UTIME_OMIT}, {1'600'000'000, 123'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (m_folder.path() / name).c_str(), times, 0), 0);
    }
    const auto rows = [&](bool fileDetails) {
        std::map<std::string, std::pair<std::uint64_t, std::chrono::nanoseconds>> found;
        SearchCallbacks callbacks;
        callbacks.found = [&](std::vector<FoundFile>&& files) {
            for (const FoundFile& file : files)
                found[fs::path(file.path).filename()] = {file.size,
                                                         file.modified.time_since_epoch()};
        };
        SearchOptions options;
        options.fileDetails = fileDetails;
        FileSearch search(m_folder.path().string(), true,
                          Criteria().words({"sized", "needle"}).either().alsoBody().info(),
                          std::move(callbacks), options);
        EXPECT_TRUE(search.start());
        search.wait();
        return found;
    };
    const std::chrono::nanoseconds modified = 1'600'000'000'123'000'000ns;
    using Row = std::pair<std::uint64_t, std::chrono::nanoseconds>;
    // body.bin is found through its contents and the two 'sized' files through their names. The
    // link reports its target's size and time.
    EXPECT_EQ(rows(true), (std::map<std::string, Row>{{"body.bin", {8, modified}},
                                                      {"sized-link.txt", {5, modified}},
                                                      {"sized.txt", {5, modified}}}));
    // Without details, what the search had to look up anyway is still there.
    EXPECT_EQ(rows(false), (std::map<std::string, Row>{{"body.bin", {8, modified}},
                                                       {"sized-link.txt", {5, modified}},
                                                       {"sized.txt", {0, 0ns}}}));
}

TEST_F(FileSearchTest, KeywordsWithNowhereToLookAreRefused) {
    bool called = false;
    SearchCallbacks callbacks;
    callbacks.finished = [&](const SearchSummary&) { called = true; };
    FileSearch search(m_folder.path().string(), true, Criteria().words({"x"}).nowhere().info(),
                      std::move(callbacks));
    const Status status = search.start();
    // start refuses before any work, so finished is never called, and wait still returns.
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, NowhereToSearchMessage);
    search.wait();
    EXPECT_FALSE(called);
}

TEST_F(FileSearchTest, EveryFileOfManyFoldersArrivesOnce) {
    std::set<std::string> expected;
    for (int folder = 0; folder < 40; ++folder) {
        for (int file = 0; file < 500; ++file) {
            const std::string path = std::to_string(folder) + "/" + std::to_string(file);
            if (file == 0)
                fs::create_directories(m_folder.path() / std::to_string(folder));
            // 40 folders of 500 empty files make 20,000 files. The folder is created before its
            // first file.
            std::ofstream(m_folder.path() / path);
            expected.insert(path);
        }
    }
    SearchOptions options;
    options.threads = 4;
    const SearchOutcome outcome = search({}, options);
    // Count, list length and set must all agree, so no file is lost or delivered twice across the
    // four threads.
    EXPECT_EQ(outcome.summary.found, expected.size());
    EXPECT_EQ(outcome.paths.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(outcome.paths.begin(), outcome.paths.end()), expected);
}

// One worker, so that the queue fills and folders are walked at once: a folder with more
// subfolders than the queue holds and than one read of its entries brings, and a deep chain.
TEST_F(FileSearchTest, WideAndDeepTreesWithOneWorker) {
    std::set<std::string> expected;
    fs::create_directory(m_folder.path() / "wide");
    // 2500 subfolders in one folder, each holding one file.
    for (int i = 0; i < 2500; ++i) {
        const std::string folder = "wide/d" + std::to_string(i);
        fs::create_directory(m_folder.path() / folder);
        std::ofstream(m_folder.path() / folder / "file");
        expected.insert(folder + "/file");
    }
    std::string deep = "deep";
    fs::create_directory(m_folder.path() / deep);
    // A chain of 300 nested folders, each with a file.
    for (int depth = 0; depth < 300; ++depth) {
        deep += "/d";
        fs::create_directory(m_folder.path() / deep);
        std::ofstream(m_folder.path() / deep / "file");
        expected.insert(deep + "/file");
    }
    SearchOptions options;
    options.threads = 1;
    const SearchOutcome outcome = search({}, options);
    EXPECT_EQ(outcome.paths.size(), expected.size());
    EXPECT_EQ(std::set<std::string>(outcome.paths.begin(), outcome.paths.end()), expected);
}

// A search stopped from its found callback: a file found after that delivery began but before
// the stop is not delivered, and nothing after the stop is.
TEST_F(FileSearchTest, StopLeavesTheFilesFoundSoFar) {
    for (int i = 0; i < 5; ++i)
        put("file" + std::to_string(i) + ".txt", "hit");
    std::mutex mutex;
    std::condition_variable changed;
    int reads = 0;
    bool delivering = false;
    bool stopRequested = false;
    SearchOptions options;
    // One worker reads the files in turn: the second waits until the first is being delivered,
    // the third until the stop.
    options.threads = 1;
    // With one worker the reads come in turn. The first proceeds and its file is found. The second
    // waits until that file is being delivered, and later reads wait until the stop has been asked
    // for.
    options.hooks.mayReadFile = [&](const std::string&) {
        std::unique_lock lock(mutex);
        ++reads;
        changed.notify_all();
        if (reads == 2)
            changed.wait_for(lock, 10s, [&] { return delivering; });
        else if (reads >= 3)
            changed.wait_for(lock, 10s, [&] { return stopRequested; });
        return true;
    };
    std::vector<std::size_t> batches;
    SearchSummary summary;
    FileSearch* running = nullptr;
    SearchCallbacks callbacks;
    // Delivery holds until the third read has begun, so the second file has been found but not yet
    // delivered when requestStop is called from inside this callback.
    callbacks.found = [&](std::vector<FoundFile>&& files) {
        batches.push_back(files.size());
        std::unique_lock lock(mutex);
        delivering = true;
        changed.notify_all();
        // The third read begins once the second file has been found.
        changed.wait_for(lock, 10s, [&] { return reads >= 3; });
        running->requestStop();
        stopRequested = true;
        changed.notify_all();
    };
    callbacks.finished = [&](const SearchSummary& s) { summary = s; };
    FileSearch search(m_folder.path().string(), true, Criteria().words({"hit"}).bodyOnly().info(),
                      std::move(callbacks), options);
    // Set before start so the callbacks can reach the search while it runs.
    running = &search;
    ASSERT_TRUE(search.start());
    search.wait();
    // Only the first file's batch arrives. The second, found before the stop, is dropped, and no
    // read follows the third.
    EXPECT_EQ(batches, std::vector<std::size_t>{1});
    EXPECT_EQ(summary.found, 1u);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(reads, 3);
    EXPECT_FALSE(search.running());
}

TEST_F(FileSearchTest, StopEndsTheReadingOfAHugeFileBetweenBlocks) {
    const fs::path huge = m_folder.path() / "huge.bin";
    std::ofstream(huge).close();
    // A 64 GiB sparse file would take long to read. Stopping after the third block and seeing
    // exactly three blocks shows that the read ends between blocks.
    fs::resize_file(huge, std::uintmax_t(64) << 30); // sparse: reads as zeros
    // Atomic because the hook runs on a worker thread.
    std::atomic<int> blocks = 0;
    FileSearch* running = nullptr;
    SearchOptions options;
    options.hooks.afterBlock = [&](const std::string&) {
        if (++blocks == 3)
            running->requestStop();
    };
    SearchSummary summary;
    SearchCallbacks callbacks;
    callbacks.finished = [&](const SearchSummary& s) { summary = s; };
    FileSearch search(m_folder.path().string(), true,
                      Criteria().words({"absent"}).bodyOnly().info(), std::move(callbacks),
                      options);
    running = &search;
    ASSERT_TRUE(search.start());
    search.wait();
    EXPECT_EQ(blocks, 3);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.found, 0u);
}

// The path a body search for an absent word reports last as being examined; each block read
// of a file may wait for a report first.
class ExaminedPath {
public:
    // Runs the search below folder, each block of a file waiting up to `patience` until the
    // path reported is `awaited` (any path when empty).
    std::string searchBelow(const std::filesystem::path& folder, SearchOptions options,
                            const std::string& awaited, std::chrono::milliseconds patience) {
        // The hook captures awaited and patience by reference, which holds because this method
        // waits for the search before returning.
        options.hooks.afterBlock = [&](const std::string&) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, patience, [&] {
                return awaited.empty() ? !m_path.empty() : m_path == awaited;
            });
        };
        SearchCallbacks callbacks;
        // Each report replaces the stored path and wakes any block waiting for it.
        callbacks.examining = [this](const std::string& path) {
            std::lock_guard lock(m_mutex);
            m_path = path;
            m_changed.notify_all();
        };
        FileSearch search(folder.string(), true, Criteria().words({"absent"}).bodyOnly().info(),
                          std::move(callbacks), options);
        EXPECT_TRUE(search.start());
        search.wait();
        std::lock_guard lock(m_mutex);
        return m_path;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_path;
};

TEST_F(FileSearchTest, ThePathBeingExaminedIsReported) {
    // 64 bytes in 16-byte blocks gives four blocks, and each waits up to 10 s for the first
    // report, sent at most every 10 ms.
    put("slow.txt", std::string(64, 'x'));
    SearchOptions options;
    options.blockSize = 16;
    options.reportInterval = 10ms;
    // The file's reading waits until its path has been reported.
    EXPECT_EQ(ExaminedPath().searchBelow(m_folder.path(), options, {}, 10s),
              (m_folder.path() / "slow.txt").string());
}

TEST_F(FileSearchTest, AFileReadAtLengthIsReportedWhileItIsRead) {
    put("first.txt", "x");
    // 4096 bytes in 16-byte blocks gives 256 blocks of up to 20 ms each, so the 50 ms report
    // interval passes while this file is still being read.
    put("sub/slow.txt", std::string(4096, 'x'));
    const std::string slow = (m_folder.path() / "sub" / "slow.txt").string();
    SearchOptions options;
    options.threads = 1; // first.txt, then the slow file
    options.blockSize = 16;
    options.reportInterval = 50ms;
    // Each block waits a moment for the slow file to be reported.
    EXPECT_EQ(ExaminedPath().searchBelow(m_folder.path(), options, slow, 20ms), slow);
}

// The walk does not enter /proc, /sys and their like from above (/proc/kcore would never end).
TEST(KernelFileSystemTest, ProcIsOneAndOrdinaryFoldersAreNot) {
    const int proc = ::open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Skips when /proc cannot be opened here.
    if (proc < 0)
        GTEST_SKIP() << "no /proc here";
    EXPECT_TRUE(isKernelFileSystem(proc));
    ::close(proc);
    const TempFolder folder;
    const int ordinary = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // An ordinary temporary folder must not count as a kernel file system.
    EXPECT_FALSE(isKernelFileSystem(ordinary));
    ::close(ordinary);
}

} // namespace
} // namespace lumetra
