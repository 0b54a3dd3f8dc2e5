/*
 * Tests moveFileNoReplace. Within one file system the entry is renamed: same inode, no progress
 * calls. This also holds when rename refuses its no-replace form and link and unlink are used
 * instead. Taken destinations fail with EEXIST, and the source itself or a hard link of it fails
 * with EINVAL, with nothing changed. When rename reports EXDEV the file is copied, the destination
 * name appears and the source goes only once the copy is whole. A failed or cancelled copy leaves
 * the source as it was. A second fixture runs real moves between /dev/shm and the temp folder when
 * they lie on different devices.
 */
#include "core/fileops/movefile.h"
#include "fileopsfixture.h"
#include "sharedmemoryfolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// 3 MiB and 777 bytes, more than one 1 MiB piece, so a check or failure can fall mid-copy.
constexpr std::size_t LargeSize = (std::size_t{3} << 20) + 777;

class FileMoveTest : public testing::Test {
protected:
    fs::path at(const std::string& name) const { return m_folder.path() / name; }

    // LargeSize bytes with a known modification time, in folder.
    static fs::path makeSource(const fs::path& folder) {
        const fs::path source = folder / "source.bin";
        std::ofstream(source, std::ios::binary) << patternBytes(LargeSize);
        const struct timespec times[2] = {{1'500'000'000, 0}, {1'234'567'890, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
        return source;
    }

    // The source exactly as the test made it.
    static void expectUntouched(const fs::path& source) {
        EXPECT_EQ(readFile(source), patternBytes(LargeSize));
        // Only whole seconds are set and checked, so a move that kept only seconds would still
        // pass.
        EXPECT_EQ(linkStatus(source).st_mtim.tv_sec, 1'234'567'890);
    }

    TempFolder m_folder;
};

// Within one file system the entry itself moves: the same inode, no copy, no progress.
TEST_F(FileMoveTest, MoveWithinOneFileSystemRenames) {
    // EINVAL from rename drives the link-and-unlink route. 0 lets the plain rename through.
    for (const int renameError : {0, EINVAL}) {
        SCOPED_TRACE(renameError ? "rename without RENAME_NOREPLACE: link and unlink" : "rename");
        const fs::path source = makeSource(m_folder.path());
        const ino_t inode = linkStatus(source).st_ino;
        InjectedCalls calls;
        calls.renameError = renameError;
        bool told = false;
        const Status moved = moveFileNoReplace(
            source, at("moved \xE9.bin"),
            [&](std::uint64_t, std::uint64_t) {
                told = true;
                return CopyStep::Continue;
            },
            calls);
        ASSERT_TRUE(moved) << moved.error().message;
        // No progress call and the same inode show the entry was renamed, not copied.
        EXPECT_FALSE(told);
        EXPECT_EQ(namesIn(m_folder.path()), std::vector<std::string>{"moved \xE9.bin"});
        EXPECT_EQ(linkStatus(at("moved \xE9.bin")).st_ino, inode);
        fs::remove(at("moved \xE9.bin"));
    }
}

TEST_F(FileMoveTest, TakenDestinationOrTheSourceItselfLeavesTheSourceAsItWas) {
    struct Case {
        const char* name;
        const char* destination;
        void (*make)(const fs::path& folder);
        int error;
    };
    // Each case fills the destination name before the move. The last two are the same file as the
    // source, so they fail with EINVAL rather than EEXIST.
    const Case cases[] = {
        {"file", "taken", [](const fs::path& f) { std::ofstream(f / "taken") << "theirs"; },
         EEXIST},
        {"dangling symbolic link", "taken",
         [](const fs::path& f) { fs::create_symlink("nowhere", f / "taken"); }, EEXIST},
        {"folder", "taken", [](const fs::path& f) { fs::create_directory(f / "taken"); }, EEXIST},
        {"the source itself", "source.bin", [](const fs::path&) {}, EINVAL},
        {"a hard link of the source", "taken",
         [](const fs::path& f) { fs::create_hard_link(f / "source.bin", f / "taken"); }, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = makeSource(m_folder.path());
        c.make(m_folder.path());
        const struct stat before = linkStatus(at(c.destination));
        // The listing is taken after the case has made its entry, so the move must add and remove
        // nothing.
        const std::vector<std::string> names = namesIn(m_folder.path());
        const Status moved = moveFileNoReplace(source, at(c.destination));
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().code, c.error);
        expectUntouched(source);
        EXPECT_EQ(linkStatus(at(c.destination)).st_ino, before.st_ino);
        EXPECT_EQ(namesIn(m_folder.path()), names);
        // The folder is emptied and remade so each case starts with only a fresh source.
        fs::remove_all(m_folder.path());
        fs::create_directory(m_folder.path());
    }
}

// Across file systems (rename says EXDEV) the file is copied and the source goes only after the
// copy is complete; a copy that fails or is cancelled leaves the source as it was.
TEST_F(FileMoveTest, MoveAcrossFileSystemsKeepsTheSourceUntilTheCopyIsWhole) {
    const fs::path source = makeSource(m_folder.path());
    InjectedCalls calls;
    calls.renameError = EXDEV;
    // With copy_file_range refused, the copy goes in 1 MiB pieces, so LargeSize gives more than
    // one progress call.
    calls.copyRangeError = ENOSYS; // pieces of 1 MiB, so the check runs mid-copy
    int told = 0;
    const Status moved = moveFileNoReplace(
        source, at("moved.bin"),
        [&](std::uint64_t, std::uint64_t) {
            ++told;
            // At every progress call the source is still whole and moved.bin does not yet exist,
            // so the destination name only appears once the copy is complete.
            expectUntouched(source);
            EXPECT_FALSE(fs::exists(at("moved.bin")));
            return CopyStep::Continue;
        },
        calls);
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_GT(told, 1);
    EXPECT_EQ(namesIn(m_folder.path()), std::vector<std::string>{"moved.bin"});
    EXPECT_EQ(readFile(at("moved.bin")), patternBytes(LargeSize));
    EXPECT_EQ(linkStatus(at("moved.bin")).st_mtim.tv_sec, 1'234'567'890);
}

TEST_F(FileMoveTest, FailedOrCancelledCopyAcrossFileSystemsKeepsTheSource) {
    struct Case {
        const char* name;
        int dataError;
        CopyStep step;
        int error;
    };
    // A write failure after 1 MiB and a cancel at the first progress call must each leave only
    // source.bin, with its content and time.
    const Case cases[] = {
        {"write fails", ENOSPC, CopyStep::Continue, ENOSPC},
        {"cancelled", 0, CopyStep::Cancel, ECANCELED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forEachWriteRoute([&](InjectedCalls& calls) {
            const fs::path source = makeSource(m_folder.path());
            calls.renameError = EXDEV;
            calls.dataError = c.dataError;
            calls.dataErrorAfter = 1 << 20;
            const Status moved = moveFileNoReplace(
                source, at("moved.bin"), [&](std::uint64_t, std::uint64_t) { return c.step; },
                calls);
            ASSERT_FALSE(moved);
            EXPECT_EQ(moved.error().code, c.error);
            expectUntouched(source);
            EXPECT_EQ(namesIn(m_folder.path()), std::vector<std::string>{"source.bin"});
        });
    }
}

// A real move between the tmpfs /dev/shm and the disk that holds the temp folder.
class FileMoveAcrossRealFileSystemsTest : public FileMoveTest {
protected:
    // The test is skipped when there is no shared-memory folder, it cannot be stat'ed, or it
    // shares the temp folder's device. Any of these means rename would not report EXDEV.
    void SetUp() override {
        struct stat shared {};
        if (m_shared.path().empty() || ::stat(m_shared.path().c_str(), &shared) != 0 ||
            shared.st_dev == linkStatus(m_folder.path()).st_dev) {
            GTEST_SKIP() << "needs /dev/shm on a file system apart from the temp folder";
        }
    }

    SharedMemoryFolder m_shared;
};

TEST_F(FileMoveAcrossRealFileSystemsTest, FileMovesAsACompleteCopy) {
    // Both directions are tried, and moved.bin is removed after each so the next direction starts
    // empty.
    for (const bool fromShared : {true, false}) {
        SCOPED_TRACE(fromShared ? "tmpfs to disk" : "disk to tmpfs");
        const fs::path from = fromShared ? m_shared.path() : m_folder.path();
        const fs::path to = fromShared ? m_folder.path() : m_shared.path();
        const fs::path source = makeSource(from);
        const Status moved =
            moveFileNoReplace(source, to / "moved.bin", [&](std::uint64_t, std::uint64_t) {
                expectUntouched(source);
                return CopyStep::Continue;
            });
        ASSERT_TRUE(moved) << moved.error().message;
        EXPECT_TRUE(namesIn(from).empty());
        EXPECT_EQ(namesIn(to), std::vector<std::string>{"moved.bin"});
        EXPECT_EQ(readFile(to / "moved.bin"), patternBytes(LargeSize));
        EXPECT_EQ(linkStatus(to / "moved.bin").st_mtim.tv_sec, 1'234'567'890);
        fs::remove(to / "moved.bin");
    }
}

TEST_F(FileMoveAcrossRealFileSystemsTest, FileTooLargeForTheDestinationStaysWhereItWas) {
    const fs::path source = makeSource(m_shared.path());
    Status moved = success();
    {
        // The 1 MiB limit hits while writing on the temp folder's disk. The source on tmpfs must
        // stay whole, and no partial file may remain.
        const ScopedFileSizeLimit limit(1 << 20);
        moved = moveFileNoReplace(source, at("moved.bin"));
    }
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().code, EFBIG);
    expectUntouched(source);
    EXPECT_TRUE(namesIn(m_folder.path()).empty());
}

TEST_F(FileMoveAcrossRealFileSystemsTest, SymbolicLinkMovesAsALink) {
    // The link's target is relative and dangling. Reading it back unchanged shows the link itself
    // moved, and was neither followed nor rewritten.
    fs::create_symlink("../somewhere/else", m_shared.path() / "link");
    const Status moved = moveFileNoReplace(m_shared.path() / "link", at("link"));
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_TRUE(namesIn(m_shared.path()).empty());
    EXPECT_EQ(fs::read_symlink(at("link")), "../somewhere/else");
}

} // namespace
} // namespace lumetra
