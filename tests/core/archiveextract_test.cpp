#include "archiveextractfixture.h"
#include "core/archive/archivelisting.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

constexpr std::int64_t FixtureTime = 1614834367; // 2021-03-04 05:06:07 UTC
constexpr std::int64_t FutureTime = 4070908800;  // 2099-01-01 00:00:00 UTC

std::int64_t modifiedTime(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// The time stamp the file system gives a new file now. Its clock is coarser than
// time() and lags it, so it can still show the previous second: the earliest
// stamp an extracted file may carry.
std::int64_t fileSystemNow(const fs::path& folder) {
    const fs::path probe = folder / ".clock-probe";
    std::ofstream(probe).put('x');
    const std::int64_t now = modifiedTime(probe);
    fs::remove(probe);
    return now;
}

using ArchiveExtractTest = ArchiveExtractFixture;
struct Kind {
    std::string archive;
    std::string command;
    std::string tool;
};

const std::vector<Kind> FolderArchives = {
    {"pack.zip", "zip -q -r pack.zip a.txt docs", "zip"},
    {"pack.tar.gz", "tar czf pack.tar.gz a.txt docs", "tar"},
    {"pack.7z", "7z a pack.7z a.txt docs", "7z"},
    {"pack.arj", "arj a -y pack.arj a.txt docs/readme.txt", "arj"},
};

// One member by its full path, and every file without its stored folders, in each kind of
// archive (ARJ through unar).
TEST_F(ArchiveExtractTest, MemberByPathAndWithoutStoredFolders) {
    for (const Kind& kind : FolderArchives) {
        SCOPED_TRACE(kind.archive);
        if (!haveCommand(kind.tool) || (kind.tool == "arj" && !haveCommand("unar"))) {
            std::cout << "[ SKIPPED  ] " << kind.archive << ": tools missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        const fs::path member = path() / ("member-" + kind.archive);
        ExtractOptions options;
        options.targetFolder = member;
        options.members = {"docs/readme.txt"};
        ExtractRecorder recorder;
        ExtractResult result = extract(kind.archive, options, recorder.events());
        ASSERT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.extracted, 1);
        EXPECT_EQ(recorder.done, std::vector<std::string>{"docs/readme.txt"});
        EXPECT_EQ(readFile(member / "docs/readme.txt"), "read me\n");
        EXPECT_FALSE(fs::exists(member / "a.txt"));

        const fs::path flat = path() / ("flat-" + kind.archive);
        options = {};
        options.targetFolder = flat;
        options.useStoredDirs = false;
        result = extract(kind.archive, options);
        ASSERT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(readFile(flat / "readme.txt"), "read me\n");
        EXPECT_EQ(readFile(flat / "a.txt"), "hello\n");
        EXPECT_FALSE(fs::exists(flat / "docs"));
    }
}

TEST_F(ArchiveExtractTest, FolderMemberTakesItsContent) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -r pack.zip a.txt docs"));
    ExtractOptions options;
    options.members = {"docs/"};
    const ExtractResult result = extract("pack.zip", options);
    EXPECT_EQ(result.extracted, 2); // the folder and its file
    EXPECT_EQ(readFile(target() / "docs/readme.txt"), "read me\n");
    EXPECT_FALSE(fs::exists(target() / "a.txt"));
}

TEST_F(ArchiveExtractTest, NoWithDontAskAgainSkipsAllExistingFiles) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -r pack.zip a.txt docs locked.txt"));
    fs::create_directories(target() / "docs");
    std::ofstream(target() / "a.txt") << "old a";
    std::ofstream(target() / "docs/readme.txt") << "old readme";
    std::vector<std::string> asked;
    ExtractEvents events;
    events.fileExists = [&](const std::string& existing, bool& dontAskAgain) {
        asked.push_back(existing);
        dontAskAgain = true;
        return OverwriteAnswer::No;
    };
    const ExtractResult result = extract("pack.zip", {}, events);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(asked, std::vector<std::string>{(target() / "a.txt").string()});
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(readFile(target() / "a.txt"), "old a");
    EXPECT_EQ(readFile(target() / "docs/readme.txt"), "old readme");
    EXPECT_EQ(readFile(target() / "locked.txt"), "plain\n");
}

TEST_F(ArchiveExtractTest, OverwriteModesAndAnswers) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -r pack.zip a.txt docs locked.txt"));
    struct Case {
        std::string what;
        bool confirm;
        OverwriteMode mode;
        std::optional<OverwriteAnswer> answer; // nullopt: no fileExists event
        bool replaced;
        int asks;
        bool cancelled;
    };
    const std::vector<Case> cases = {
        {"overwrite all", false, OverwriteMode::Overwrite, OverwriteAnswer::No, true, 0, false},
        {"skip all", false, OverwriteMode::Skip, OverwriteAnswer::Yes, false, 0, false},
        {"ask when the mode says so", false, OverwriteMode::Ask, OverwriteAnswer::Yes, true, 2,
         false},
        {"each answered yes", true, OverwriteMode::Skip, OverwriteAnswer::Yes, true, 2, false},
        {"nobody to ask", true, OverwriteMode::Overwrite, std::nullopt, false, 0, false},
        {"cancel", true, OverwriteMode::Overwrite, OverwriteAnswer::Cancel, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(target());
        fs::create_directories(target() / "docs");
        std::ofstream(target() / "a.txt") << "old a";
        std::ofstream(target() / "docs/readme.txt") << "old readme";
        int asks = 0;
        ExtractEvents events;
        if (c.answer) {
            events.fileExists = [&](const std::string&, bool&) {
                ++asks;
                return *c.answer;
            };
        }
        ExtractOptions options;
        options.confirmOverwrites = c.confirm;
        options.overwriteMode = c.mode;
        const ExtractResult result = extract("pack.zip", options, events);
        EXPECT_EQ(asks, c.asks);
        EXPECT_EQ(readFile(target() / "a.txt"), c.replaced ? "hello\n" : "old a");
        EXPECT_EQ(readFile(target() / "docs/readme.txt"), c.replaced ? "read me\n" : "old readme");
        EXPECT_EQ(result.error.has_value(), c.cancelled);
        if (c.cancelled) {
            EXPECT_EQ(result.error->code, ECANCELED);
            EXPECT_FALSE(fs::exists(target() / "locked.txt"));
        } else {
            EXPECT_EQ(readFile(target() / "locked.txt"), "plain\n");
        }
    }
}

// Absolute names and ".." climbing out are refused and reported, the rest extracted.
TEST_F(ArchiveExtractTest, ZipSlipNamesAreRefused) {
    if (!haveCommand("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    std::random_device random;
    const std::string absolute = "/lumetra-abs-" + std::to_string(random()) + ".txt";
    python("import zipfile\n"
           "with zipfile.ZipFile('slip.zip', 'w') as z:\n"
           "    z.writestr(zipfile.ZipInfo('../evil.txt'), 'evil')\n"
           "    z.writestr(zipfile.ZipInfo('" +
           absolute +
           "'), 'evil')\n"
           "    z.writestr(zipfile.ZipInfo('docs/../../deep.txt'), 'evil')\n"
           "    z.writestr(zipfile.ZipInfo('good.txt'), 'good')\n");
    for (const bool storedDirs : {true, false}) {
        SCOPED_TRACE(storedDirs ? "stored folders" : "names alone");
        fs::remove_all(target());
        ExtractOptions options;
        options.useStoredDirs = storedDirs;
        ExtractRecorder recorder;
        const ExtractResult result = extract("slip.zip", options, recorder.events());
        EXPECT_EQ(result.refused,
                  (std::vector<std::string>{"../evil.txt", absolute, "docs/../../deep.txt"}));
        for (const std::string& name : result.refused) {
            EXPECT_FALSE(recorder.errors[name].empty()) << name;
        }
        EXPECT_EQ(result.extracted, 1);
        EXPECT_EQ(readFile(target() / "good.txt"), "good");
        EXPECT_FALSE(fs::exists(path() / "evil.txt"));
        EXPECT_FALSE(fs::exists(path() / "deep.txt"));
        EXPECT_FALSE(fs::exists(absolute));
        EXPECT_FALSE(fs::exists(target() / "evil.txt"));
    }
}

// A link the archive makes, or one already in the target, is never written through.
TEST_F(ArchiveExtractTest, NothingIsWrittenThroughSymbolicLinks) {
    if (!haveCommand("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const fs::path outside = path() / "outside";
    fs::create_directory(outside);
    python("import io, tarfile\n"
           "with tarfile.open('link.tar', 'w') as t:\n"
           "    link = tarfile.TarInfo('link')\n"
           "    link.type = tarfile.SYMTYPE\n"
           "    link.linkname = '" +
           outside.string() +
           "'\n"
           "    t.addfile(link)\n"
           "    for name in ('link/escape.txt', 'pre/x.txt', 'victim.txt', 'fine.txt'):\n"
           "        info = tarfile.TarInfo(name)\n"
           "        info.size = 4\n"
           "        t.addfile(info, io.BytesIO(b'data'))\n");
    fs::create_directories(target());
    fs::create_directory_symlink(outside, target() / "pre");
    fs::create_symlink(outside / "victim.txt", target() / "victim.txt");
    const ExtractResult result = extract("link.tar");
    EXPECT_EQ(result.refused,
              (std::vector<std::string>{"link/escape.txt", "pre/x.txt", "victim.txt"}));
    EXPECT_EQ(readFile(target() / "fine.txt"), "data");
    EXPECT_TRUE(fs::is_empty(outside));
}

// Names that are not ASCII: UTF-8 flagged, and DOS code page 437 bytes without the flag. The
// path a listing shows finds its entry again as a member, whatever the process's locale.
TEST_F(ArchiveExtractTest, NonAsciiNamesMatchTheirListing) {
    if (!haveCommand("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    python("import zipfile\n"
           "with zipfile.ZipFile('names.zip', 'w') as z:\n"
           "    z.writestr('caf\\u00e9/na\\u00efve.txt', 'utf8')\n"
           "    z.writestr('DOSNAME.TXT', 'dos')\n"
           "data = open('names.zip', 'rb').read().replace(b'DOSNAME', b'D\\x82SNAME')\n"
           "open('names.zip', 'wb').write(data)\n");
    const ArchiveListing listing = listArchive(path() / "names.zip");
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].path, "caf\u00e9/na\u00efve.txt");
    EXPECT_EQ(listing.entries[1].path, "D\u00e9SNAME.TXT");
    for (const ArchiveEntry& entry : listing.entries) {
        SCOPED_TRACE(entry.path);
        fs::remove_all(target());
        ExtractOptions options;
        options.members = {entry.path};
        const ExtractResult result = extract("names.zip", options);
        EXPECT_EQ(result.extracted, 1);
        EXPECT_TRUE(fs::is_regular_file(target() / entry.path));
    }
}

TEST_F(ArchiveExtractTest, SelfExtractingZip) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    std::string stub = "MZ";
    stub.resize(5000, '\x90');
    m_folder.put("stub", stub);
    ASSERT_TRUE(runIn(path(), "zip -q -r pack.zip a.txt docs && cat stub pack.zip > sfx.exe"));
    const ArchiveListing listing = listArchive(path() / "sfx.exe");
    EXPECT_EQ(listing.type, ArchiveType::ZipExe);
    ASSERT_EQ(listing.entries.size(), 3u);
    const std::string bytes = readFile(path() / "sfx.exe");
    for (const ArchiveEntry& entry : listing.entries) {
        ASSERT_TRUE(entry.offset);
        EXPECT_EQ(bytes.substr(*entry.offset, 4), "PK\x03\x04") << entry.path;
    }
    const ExtractResult result = extract("sfx.exe");
    ASSERT_FALSE(result.error) << result.error->message;
    EXPECT_EQ(readFile(target() / "docs/readme.txt"), "read me\n");
}

// Wrong, then right password: the entry is asked for again and the right password serves the
// following entries too. 7-Zip's AES goes through 7z, the password on its standard input.
TEST_F(ArchiveExtractTest, WrongThenRightPassword) {
    const std::vector<Kind> kinds = {
        {"crypt.zip", "zip -q -e -P secret -r crypt.zip a.txt docs", "zip"},
        {"aes.zip", "7z a -tzip -mem=AES256 -psecret aes.zip a.txt docs", "7z"},
        {"crypt.7z", "7z a -psecret crypt.7z a.txt docs", "7z"},
        {"names.7z", "7z a -psecret -mhe=on names.7z a.txt docs", "7z"},
        {"crypt.arj", "arj a -y -gsecret crypt.arj a.txt docs/readme.txt", "arj"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.archive);
        if (!haveCommand(kind.tool) || (kind.tool == "arj" && !haveCommand("unar"))) {
            std::cout << "[ SKIPPED  ] " << kind.archive << ": tools missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        if (kind.archive == "crypt.zip") {
            // PKWARE encryption checks one byte: one header in 256 takes a wrong password.
            // unzip tells when "wrong" is refused by every entry.
            for (int attempt = 0; attempt < 20; ++attempt) {
                const std::string test = commandOutput("cd '" + path().string() +
                                                       "' && unzip -P wrong -t crypt.zip 2>&1");
                std::size_t refusals = 0;
                for (std::size_t at = test.find("incorrect password"); at != std::string::npos;
                     at = test.find("incorrect password", at + 1)) {
                    ++refusals;
                }
                if (refusals == 2) {
                    break;
                }
                ASSERT_TRUE(runIn(path(), "rm crypt.zip && " + kind.command));
            }
        }
        const fs::path out = path() / ("out-" + kind.archive);
        std::vector<std::string> asked;
        ExtractEvents events;
        events.password = [&](const std::string& entry) -> std::optional<std::string> {
            asked.push_back(entry);
            return asked.size() == 1 ? "wrong" : "secret";
        };
        ExtractOptions options;
        options.targetFolder = out;
        const ExtractResult result = extractArchive(path() / kind.archive, options, events);
        ASSERT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(readFile(out / "a.txt"), "hello\n");
        EXPECT_EQ(readFile(out / "docs/readme.txt"), "read me\n");
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0], asked[1]);
    }
}

// An answer that never changes (a wrong password typed again) ends the attempts: the
// encrypted entries fail, nothing loops.
TEST_F(ArchiveExtractTest, TheSameWrongPasswordAgainEndsTheAttempts) {
    const std::vector<Kind> kinds = {
        {"crypt.zip", "zip -q -e -P secret crypt.zip a.txt && zip -q crypt.zip locked.txt", "zip"},
        {"crypt.7z", "7z a -psecret crypt.7z a.txt && 7z a crypt.7z locked.txt", "7z"},
        {"crypt.arj", "arj a -y -gsecret crypt.arj a.txt && arj a -y crypt.arj locked.txt", "arj"},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.archive);
        if (!haveCommand(kind.tool) || (kind.tool == "arj" && !haveCommand("unar"))) {
            std::cout << "[ SKIPPED  ] " << kind.archive << ": tools missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        fs::remove_all(target());
        int asks = 0;
        ExtractRecorder recorder;
        ExtractEvents events = recorder.events();
        events.password = [&](const std::string&) -> std::optional<std::string> {
            ++asks;
            return "wrong";
        };
        const ExtractResult result = extract(kind.archive, {}, events);
        EXPECT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(asks, 2);
        EXPECT_EQ(result.failed, 1);
        EXPECT_EQ(readFile(target() / "locked.txt"), "plain\n");
        EXPECT_FALSE(fs::exists(target() / "a.txt"));
        EXPECT_NE(recorder.errors["a.txt"].find("Wrong password"), std::string::npos)
            << recorder.errors["a.txt"];
    }
}

// Other local users can read a process's arguments and environment: the password must reach the
// tools through neither. Wrappers log what each tool was started with, then run the real one.
TEST_F(ArchiveExtractTest, PasswordNeverInChildArgumentsOrEnvironment) {
    if (!haveCommand("7z")) {
        GTEST_SKIP() << "7z is not installed";
    }
    const std::string password = "Sesame-4711";
    ASSERT_TRUE(runIn(path(), "7z a -p" + password + " crypt.7z a.txt docs && 7z a -p" + password +
                                  " -mhe=on names.7z a.txt docs"));
    std::vector<std::string> archives = {"crypt.7z", "names.7z"};
    const bool unar = haveCommand("arj") && haveCommand("unar");
    if (unar) {
        ASSERT_TRUE(runIn(path(), "arj a -y -g" + password + " crypt.arj a.txt docs/readme.txt"));
        archives.push_back("crypt.arj");
    }
    const fs::path bin = path() / "bin";
    const fs::path log = path() / "children.log";
    fs::create_directory(bin);
    for (const std::string tool : {"7z", "lsar", "unar"}) {
        std::string real = commandOutput("command -v " + tool);
        real.erase(real.find_last_not_of('\n') + 1);
        if (real.empty()) {
            continue;
        }
        m_folder.put("bin/" + tool, "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$@\"; env; } >>'" +
                                        log.string() + "'\nexec '" + real + "' \"$@\"\n");
        fs::permissions(bin / tool, fs::perms::owner_all);
    }
    const ScopedVariable scoped("PATH", bin.string() + ":" + std::getenv("PATH"));

    for (const std::string& archive : archives) {
        SCOPED_TRACE(archive);
        ExtractEvents events;
        int asks = 0;
        events.password = [&](const std::string&) -> std::optional<std::string> {
            ++asks;
            return password;
        };
        ExtractOptions options;
        options.targetFolder = path() / ("out-" + archive);
        const ExtractResult result = extractArchive(path() / archive, options, events);
        ASSERT_FALSE(result.error) << result.error->message;
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(readFile(options.targetFolder / "a.txt"), "hello\n");
        EXPECT_EQ(readFile(options.targetFolder / "docs/readme.txt"), "read me\n");
    }
    const std::string started = readFile(log);
    // The wrappers did see 7z and unar extract, so the absence below means something.
    EXPECT_NE(started.find("/7z\nx\n"), std::string::npos) << started;
    if (unar) {
        EXPECT_NE(started.find("/unar\n"), std::string::npos) << started;
    }
    EXPECT_EQ(started.find(password), std::string::npos) << started;
}

// Cancelling the password question fails the encrypted entries alone, whoever decrypts them:
// libarchive (zip) asks again for the next entry, unar (ARJ) takes the cancel for all of them,
// also those it unpacks in a later run.
TEST_F(ArchiveExtractTest, CancelledPasswordFailsOnlyEncryptedEntries) {
    const struct {
        Kind kind;
        int asks;
    } cases[] = {
        {{"crypt.zip",
          "zip -q -e -P secret crypt.zip a.txt docs/readme.txt && zip -q crypt.zip locked.txt",
          "zip"},
         2},
        {{"crypt.arj",
          "arj a -y -gsecret crypt.arj a.txt docs/readme.txt && arj a -y crypt.arj locked.txt",
          "arj"},
         1},
    };
    for (const auto& [kind, expectedAsks] : cases) {
        SCOPED_TRACE(kind.archive);
        if (!haveCommand(kind.tool) || (kind.tool == "arj" && !haveCommand("unar"))) {
            std::cout << "[ SKIPPED  ] " << kind.archive << ": tools missing\n";
            continue;
        }
        ASSERT_TRUE(runIn(path(), kind.command));
        fs::remove_all(target());
        int asks = 0;
        ExtractRecorder recorder;
        ExtractEvents events = recorder.events();
        events.password = [&](const std::string&) -> std::optional<std::string> {
            ++asks;
            return std::nullopt;
        };
        const ExtractResult result = extract(kind.archive, {}, events);
        EXPECT_FALSE(result.error);
        EXPECT_EQ(asks, expectedAsks);
        EXPECT_EQ(result.failed, 2);
        EXPECT_EQ(result.extracted, 1);
        for (const std::string entry : {"a.txt", "docs/readme.txt"}) {
            EXPECT_EQ(recorder.errors[entry], "No password given.") << entry;
            EXPECT_FALSE(fs::exists(target() / entry)) << entry;
        }
        EXPECT_EQ(readFile(target() / "locked.txt"), "plain\n");
    }
}

TEST_F(ArchiveExtractTest, FlippedByteFailsTheCrc) {
    if (!haveCommand("zip")) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_TRUE(runIn(path(), "zip -q -0 -r flip.zip a.txt docs"));
    std::string bytes = readFile(path() / "flip.zip");
    const std::size_t data = bytes.find("hello\n");
    ASSERT_NE(data, std::string::npos);
    bytes[data] ^= 0x01;
    m_folder.put("flip.zip", bytes);
    ExtractRecorder recorder;
    const ExtractResult result = extract("flip.zip", {}, recorder.events());
    EXPECT_EQ(recorder.crcFailed, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(result.failed, 1);
    EXPECT_FALSE(fs::exists(target() / "a.txt"));
    EXPECT_EQ(readFile(target() / "docs/readme.txt"), "read me\n");
}

TEST_F(ArchiveExtractTest, ProgressRisesToOneHundred) {
    if (!haveCommand("zip") || !haveCommand("tar")) {
        GTEST_SKIP() << "zip and tar are needed";
    }
    std::mt19937 random(7);
    for (int i = 0; i < 12; ++i) {
        std::string noise(200000, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random());
        }
        m_folder.put("noise" + std::to_string(i) + ".bin", noise);
    }
    ASSERT_TRUE(runIn(path(), "zip -q big.zip noise*.bin && tar czf big.tgz noise*.bin"));
    for (const char* archive : {"big.zip", "big.tgz"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(target());
        ExtractRecorder recorder;
        const ExtractResult result = extract(archive, {}, recorder.events());
        ASSERT_FALSE(result.error);
        EXPECT_EQ(result.extracted, 12);
        ASSERT_GE(recorder.progress.size(), 5u);
        EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
        EXPECT_EQ(recorder.progress.back(), 100);
        EXPECT_GE(recorder.progress.front(), 0);
    }
}

TEST_F(ArchiveExtractTest, CancellingStopsBetweenEntries) {
    if (!haveCommand("tar")) {
        GTEST_SKIP() << "tar is not installed";
    }
    ASSERT_TRUE(runIn(path(), "tar cf pack.tar a.txt docs locked.txt"));
    ExtractRecorder recorder;
    ExtractEvents events = recorder.events();
    events.cancelled = [&] { return !recorder.done.empty(); };
    const ExtractResult result = extract("pack.tar", {}, events);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code, ECANCELED);
    EXPECT_EQ(result.extracted, 1);
    EXPECT_FALSE(fs::exists(target() / "locked.txt"));
}

TEST_F(ArchiveExtractTest, DateAttributes) {
    if (!haveCommand("tar")) {
        GTEST_SKIP() << "tar is not installed";
    }
    m_folder.put("future.txt", "later\n");
    ASSERT_TRUE(runIn(path(), "touch -d '2099-01-01 00:00:00 UTC' future.txt && "
                              "tar cf dates.tar a.txt future.txt"));
    const struct {
        DateAttribute date;
        bool pastKept;
        bool futureKept;
    } cases[] = {{DateAttribute::FileDate, true, true},
                 {DateAttribute::SystemDate, false, false},
                 {DateAttribute::MaxFileDate, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.date));
        fs::remove_all(target());
        ExtractOptions options;
        options.dateAttribute = c.date;
        const std::int64_t before = fileSystemNow(path());
        ASSERT_FALSE(extract("dates.tar", options).error);
        const std::int64_t after = std::time(nullptr);
        const std::int64_t past = modifiedTime(target() / "a.txt");
        const std::int64_t future = modifiedTime(target() / "future.txt");
        if (c.pastKept) {
            EXPECT_EQ(past, FixtureTime);
        } else {
            EXPECT_TRUE(past >= before && past <= after) << past;
        }
        if (c.futureKept) {
            EXPECT_EQ(future, FutureTime);
        } else {
            EXPECT_TRUE(future >= before && future <= after) << future;
        }
    }
}

TEST_F(ArchiveExtractTest, SetuidAndSetgidBitsAreDropped) {
    if (!haveCommand("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    python("import io, tarfile\n"
           "with tarfile.open('modes.tar', 'w') as t:\n"
           "    info = tarfile.TarInfo('tool')\n"
           "    info.size = 4\n"
           "    info.mode = 0o6755\n"
           "    t.addfile(info, io.BytesIO(b'tool'))\n");
    ASSERT_FALSE(extract("modes.tar").error);
    struct stat status {};
    ASSERT_EQ(::stat((target() / "tool").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 06000, 0u);
    EXPECT_NE(status.st_mode & 0100, 0u);
}

TEST_F(ArchiveExtractTest, SingleFileArchives) {
    if (!haveCommand("gzip") || !haveCommand("uuencode") || !haveCommand("zip")) {
        GTEST_SKIP() << "gzip, uuencode and zip are needed";
    }
    ASSERT_TRUE(runIn(path(), "gzip -c a.txt > a.txt.gz && zip -q pack.zip a.txt && "
                              "uuencode pack.zip pack.zip > pack.uue"));
    ASSERT_FALSE(extract("a.txt.gz").error);
    EXPECT_EQ(readFile(target() / "a.txt"), "hello\n");
    ASSERT_FALSE(extract("pack.uue").error);
    EXPECT_EQ(readFile(target() / "pack.zip"), readFile(path() / "pack.zip"));
}

// A level-0 LHA archive of one stored file, written by hand (no LHA tool in Debian main).
TEST_F(ArchiveExtractTest, HandMadeLha) {
    const std::string data = "hello\n";
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
        }
    }
    std::string header = "-lh0-";
    for (const std::uint32_t value : {6u, 6u}) {
        header += std::string{static_cast<char>(value), '\0', '\0', '\0'};
    }
    header += std::string("\x21\x5A\x71\x52\x20\x00\x09", 7) + "hello.txt" +
              std::string{static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8)};
    std::uint8_t sum = 0;
    for (const char c : header) {
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    }
    m_folder.put("hand.lzh", static_cast<char>(header.size()) +
                                 std::string(1, static_cast<char>(sum)) + header + data +
                                 std::string(1, '\0'));
    const ArchiveListing listing = listArchive(path() / "hand.lzh");
    EXPECT_EQ(listing.type, ArchiveType::Lzh);
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].path, "hello.txt");
    EXPECT_EQ(listing.entries[0].unpackedSize, 6u);
    const ExtractResult result = extract("hand.lzh");
    ASSERT_FALSE(result.error) << result.error->message;
    EXPECT_EQ(readFile(target() / "hello.txt"), "hello\n");
}

TEST_F(ArchiveExtractTest, UnsupportedAndMissingArchives) {
    m_folder.put("x.ace", std::string("\x12\x34\x1f\x00\x00\x00\x90", 7) + "**ACE**" +
                              std::string(40, '\0'));
    m_folder.put("notes.txt", "no archive\n");
    for (const char* name : {"x.ace", "notes.txt"}) {
        SCOPED_TRACE(name);
        const ExtractResult result = extract(name);
        EXPECT_TRUE(result.unsupported);
        EXPECT_FALSE(result.error);
        EXPECT_FALSE(fs::exists(target()));
    }
    const ExtractResult missing = extract("missing.zip");
    EXPECT_FALSE(missing.unsupported);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, ENOENT);

    for (const ArchiveType type :
         {ArchiveType::Zip, ArchiveType::ZipExe, ArchiveType::Jar, ArchiveType::Rar,
          ArchiveType::Cab, ArchiveType::Lzh, ArchiveType::Tar, ArchiveType::TarGZip,
          ArchiveType::GZip, ArchiveType::Uue, ArchiveType::SevenZip, ArchiveType::Other}) {
        EXPECT_TRUE(canExtract(type)) << archiveTypeName(type);
    }
    for (const ArchiveType type :
         {ArchiveType::Ace, ArchiveType::AceExe, ArchiveType::Bh, ArchiveType::Unknown}) {
        EXPECT_FALSE(canExtract(type)) << archiveTypeName(type);
    }
    EXPECT_EQ(canExtract(ArchiveType::Arj), haveCommand("unar") && haveCommand("lsar"));
}

} // namespace
} // namespace lumetra
