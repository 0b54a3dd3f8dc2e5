/*
 * Tests copyFileNoReplace, which copies one regular file to a new name. It keeps the content,
 * nanosecond modification time and permission bits without set-user-ID, and reports progress that
 * only rises and ends at the file's size. InjectedCalls forces chosen errno values on
 * copy_file_range, on the unnamed-file open, on data writes and on rename, and so steers the copy
 * down each of its write routes. forEachWriteRoute runs one body per route with its InjectedCalls.
 * The tests also cover destinations that are already taken or are taken mid-copy, and copies onto
 * the source itself. They cover mid-copy failures, a file size limit, cancellation, and sources
 * that are not regular files. In each failure case no file may be left under either name.
 */
#include "core/fileops/copyfile.h"
#include "fileopsfixture.h"
#include "nonregularfiles.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// More than one piece of the buffered copy, so that a failure or cancel can come mid-copy.
constexpr std::size_t LargeSize = (std::size_t{3} << 20) + 12345;

class FileCopyTest : public testing::Test {
protected:
    // The fixture's TempFolder exists before SetUp runs, so from/ and to/ can be made inside it
    // here.
    void SetUp() override {
        fs::create_directory(sourceFolder());
        fs::create_directory(targetFolder());
    }
    fs::path sourceFolder() const { return m_folder.path() / "from"; }
    fs::path targetFolder() const { return m_folder.path() / "to"; }
    fs::path source() const { return sourceFolder() / "source.bin"; }
    fs::path target() const { return targetFolder() / "copy.bin"; }

    // The source: LargeSize bytes, mode 04755, a modification time with nanoseconds.
    void makeSource() const {
        m_folder.put("from/source.bin", patternBytes(LargeSize));
        // 04755 adds set-user-ID to 0755. The copy must drop that bit and keep the rest.
        ASSERT_EQ(::chmod(source().c_str(), 04755), 0);
        // utimensat takes the access time first and the modification time second. The nanoseconds
        // check that the copy's time is not cut to whole seconds.
        const struct timespec times[2] = {{1'500'000'000, 0}, {1'234'567'890, 123'456'789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, source().c_str(), times, 0), 0);
    }

    TempFolder m_folder;
};

TEST_F(FileCopyTest, CopyKeepsContentTimeAndPermissionBitsWhicheverWayItIsWritten) {
    struct Case {
        const char* name;
        int copyRangeError;
        int unnamedFileError;
    };
    // An error value of 0 injects nothing, so the first case takes the route with neither
    // fallback.
    const Case cases[] = {
        {"copy_file_range into an unnamed file", 0, 0},
        {"copy_file_range across file systems (EXDEV): read and write", EXDEV, 0},
        {"no copy_file_range (ENOSYS)", ENOSYS, 0},
        {"copy_file_range refused (EINVAL)", EINVAL, 0},
        {"copy_file_range unsupported (EOPNOTSUPP)", EOPNOTSUPP, 0},
        {"no O_TMPFILE (EOPNOTSUPP): hidden temporary name", 0, EOPNOTSUPP},
        {"no O_TMPFILE (EISDIR, old kernels)", 0, EISDIR},
        {"no O_TMPFILE (EINVAL), no copy_file_range", ENOSYS, EINVAL},
    };
    makeSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InjectedCalls calls;
        calls.copyRangeError = c.copyRangeError;
        calls.unnamedFileError = c.unnamedFileError;
        // Every progress value is collected so the test can check they never fall and end at
        // exactly LargeSize.
        std::vector<std::uint64_t> told;
        const Status copied = copyFileNoReplace(
            source(), target(),
            [&](std::uint64_t done, std::uint64_t total) {
                EXPECT_EQ(total, LargeSize);
                told.push_back(done);
                return CopyStep::Continue;
            },
            calls);
        ASSERT_TRUE(copied) << copied.error().message;
        EXPECT_EQ(readFile(target()), patternBytes(LargeSize));
        const struct stat copy = linkStatus(target());
        EXPECT_EQ(copy.st_mode & 07777, 0755u) << "set-user-ID must not be copied";
        EXPECT_EQ(copy.st_mtim.tv_sec, 1'234'567'890);
        EXPECT_EQ(copy.st_mtim.tv_nsec, 123'456'789);
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_EQ(told.back(), LargeSize);
        // Only copy.bin is left, so no temporary name from the route survives a successful copy.
        EXPECT_EQ(namesIn(targetFolder()), std::vector<std::string>{"copy.bin"});
        // The target is removed because the next case's no-replace copy would otherwise meet it
        // and fail.
        fs::remove(target());
    }
}

TEST_F(FileCopyTest, EmptyFileAndNameWithByteE9) {
    // 0xE9 on its own is not valid UTF-8, so these names check that path bytes pass through
    // unchanged. The empty source checks a zero-byte copy.
    m_folder.put("from/caf\xE9", "");
    const fs::path target = targetFolder() / "\xE9t\xE9.txt";
    const Status copied = copyFileNoReplace(sourceFolder() / "caf\xE9", target);
    ASSERT_TRUE(copied) << copied.error().message;
    EXPECT_EQ(namesIn(targetFolder()), std::vector<std::string>{"\xE9t\xE9.txt"});
    EXPECT_EQ(linkStatus(target).st_size, 0);

    m_folder.put("from/\xE9", "accent");
    ASSERT_TRUE(copyFileNoReplace(sourceFolder() / "\xE9", targetFolder() / "\xE9"));
    EXPECT_EQ(readFile(targetFolder() / "\xE9"), "accent");
}

// Whatever has the destination's name stays as it was, and nothing else appears.
TEST_F(FileCopyTest, ExistingDestinationIsNeverReplaced) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& target);
    };
    const Case cases[] = {
        {"file", [](const fs::path& t) { std::ofstream{t} << "theirs"; }},
        {"dangling symbolic link", [](const fs::path& t) { fs::create_symlink("nowhere", t); }},
        {"symbolic link to a file",
         [](const fs::path& t) {
             std::ofstream(t.parent_path() / "other") << "theirs";
             fs::create_symlink("other", t);
         }},
        {"folder", [](const fs::path& t) { fs::create_directory(t); }},
    };
    makeSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The destination is made afresh for each write route, and to/ is emptied after each one.
        forEachWriteRoute([&](InjectedCalls& calls) {
            c.make(target());
            // The inode, mode and size are taken before the copy so any replacement or change of
            // the entry shows afterwards.
            const struct stat before = linkStatus(target());
            const std::vector<std::string> names = namesIn(targetFolder());
            const Status copied = copyFileNoReplace(source(), target(), {}, calls);
            ASSERT_FALSE(copied);
            EXPECT_EQ(copied.error().code, EEXIST);
            // The error message must name the destination path.
            EXPECT_NE(copied.error().message.find(target().string()), std::string::npos);
            const struct stat after = linkStatus(target());
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(namesIn(targetFolder()), names);
            fs::remove_all(targetFolder());
            fs::create_directory(targetFolder());
        });
    }
}

// Another program takes the name while the copy is under way: its file wins, ours vanishes.
TEST_F(FileCopyTest, DestinationCreatedDuringTheCopyIsKept) {
    makeSource();
    forEachWriteRoute([&](InjectedCalls& calls) {
        const Status copied = copyFileNoReplace(
            source(), target(),
            [&](std::uint64_t, std::uint64_t) {
                if (!fs::exists(target())) {
                    std::ofstream(target()) << "theirs";
                }
                return CopyStep::Continue;
            },
            calls);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, EEXIST);
        // The copy must fail with EEXIST and leave the other file's content. With copy.bin the
        // only name in to/, no temporary of ours remains.
        EXPECT_EQ(readFile(target()), "theirs");
        EXPECT_EQ(namesIn(targetFolder()), std::vector<std::string>{"copy.bin"});
        fs::remove(target());
    });
}

TEST_F(FileCopyTest, CopyOntoTheSourceItselfFails) {
    struct Case {
        const char* name;
        fs::path (*destination)(const fs::path& source);
    };
    // Each case reaches the source by another path, and the copy must see through it: directly,
    // through ".", through a hard link, and through a symbolic link.
    const Case cases[] = {
        {"same path", [](const fs::path& s) { return s; }},
        {"same path spelt differently",
         [](const fs::path& s) { return s.parent_path() / "." / s.filename(); }},
        {"hard link",
         [](const fs::path& s) {
             fs::create_hard_link(s, s.parent_path() / "hard");
             return s.parent_path() / "hard";
         }},
        {"symbolic link",
         [](const fs::path& s) {
             fs::create_symlink(s.filename(), s.parent_path() / "soft");
             return s.parent_path() / "soft";
         }},
    };
    makeSource();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path destination = c.destination(source());
        // The names are taken after the destination is made, so a hard or symbolic link the case
        // created is expected to stay.
        const std::vector<std::string> names = namesIn(sourceFolder());
        const Status copied = copyFileNoReplace(source(), destination);
        ASSERT_FALSE(copied);
        // All four cases must fail with EINVAL and a message containing "itself", and leave the
        // source's bytes intact.
        EXPECT_EQ(copied.error().code, EINVAL);
        EXPECT_NE(copied.error().message.find("itself"), std::string::npos);
        EXPECT_EQ(readFile(source()), patternBytes(LargeSize));
        EXPECT_EQ(namesIn(sourceFolder()), names);
    }
}

// A failure after part of the content is written leaves nothing under either name.
TEST_F(FileCopyTest, FailureMidCopyLeavesNoFile) {
    makeSource();
    for (const int error : {EIO, ENOSPC, EDQUOT}) {
        SCOPED_TRACE(error);
        forEachWriteRoute([&](InjectedCalls& calls) {
            // The injected error comes after 1 MiB is written. That is less than LargeSize, so
            // part of the content is already out when it fails.
            calls.dataError = error;
            calls.dataErrorAfter = 1 << 20;
            const Status copied = copyFileNoReplace(source(), target(), {}, calls);
            ASSERT_FALSE(copied);
            EXPECT_EQ(copied.error().code, error);
            EXPECT_TRUE(namesIn(targetFolder()).empty());
        });
    }
}

TEST_F(FileCopyTest, RealFileSizeLimitFailsWithEfbigAndLeavesNoFile) {
    makeSource();
    forEachWriteRoute([&](InjectedCalls& calls) {
        Status copied = success();
        {
            // The limit lives only within this block, so it is gone before the folder is listed
            // below.
            const ScopedFileSizeLimit limit(1 << 20);
            copied = copyFileNoReplace(source(), target(), {}, calls);
        }
        ASSERT_FALSE(copied);
        // With the size limit at 1 MiB, the write past it must surface as EFBIG and leave no file
        // in to/.
        EXPECT_EQ(copied.error().code, EFBIG);
        EXPECT_TRUE(namesIn(targetFolder()).empty());
    });
}

TEST_F(FileCopyTest, CancelStopsAtOnceAndLeavesNoFile) {
    makeSource();
    forEachWriteRoute([&](InjectedCalls& calls) {
        // Cancel on the first progress call must end the copy there. The callback runs exactly
        // once and the result is ECANCELED.
        int asked = 0;
        const Status copied = copyFileNoReplace(
            source(), target(),
            [&](std::uint64_t, std::uint64_t) {
                ++asked;
                return CopyStep::Cancel;
            },
            calls);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, ECANCELED);
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(namesIn(targetFolder()).empty());
    });
}

TEST_F(FileCopyTest, OnlyRegularFilesAreCopied) {
    ASSERT_TRUE(makeFifo(sourceFolder() / "fifo"));
    fs::create_directory(sourceFolder() / "folder");
    const struct {
        const char* name;
        int error;
    } cases[] = {{"fifo", ENODEV}, {"folder", EISDIR}, {"missing", ENOENT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A FIFO without a writer must not hold the copy in open().
        FifoWatchdog watchdog(sourceFolder() / "fifo", std::chrono::seconds(5));
        const Status copied = copyFileNoReplace(sourceFolder() / c.name, target());
        watchdog.disarm();
        EXPECT_FALSE(watchdog.fired());
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, c.error);
        EXPECT_TRUE(namesIn(targetFolder()).empty());
    }
}

} // namespace
} // namespace lumetra
