#include "core/io/atomicfile.h"
#include "tempfolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace lumetra {
namespace {

class AtomicFileTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(AtomicFileTest, ReadsBytesUnchanged) {
    const std::string bytes("a\r\nb\rc\n\0d\xff", 10);
    m_folder.put("f.bin", bytes);

    const Result<std::string> read = readWholeFile(m_folder.path() / "f.bin");
    ASSERT_TRUE(read.ok()) << read.error().message;
    EXPECT_EQ(*read, bytes);
}

TEST_F(AtomicFileTest, ReadErrors) {
    const fs::path missing = m_folder.path() / "missing.txt";
    const Result<std::string> notThere = readWholeFile(missing);
    ASSERT_FALSE(notThere.ok());
    EXPECT_EQ(notThere.error().code, ENOENT);
    EXPECT_EQ(notThere.error().message.rfind("Cannot open file \"" + missing.string() + "\". ", 0),
              0u)
        << notThere.error().message;

    const Result<std::string> folder = readWholeFile(m_folder.path());
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.error().code, ENOENT);
}

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
    const fs::path target =
        m_folder.put("config.ini", "a much longer old content than the new one");

    ASSERT_TRUE(writeFileAtomically(target, "new").ok());
    EXPECT_EQ(*readWholeFile(target), "new");
    EXPECT_EQ(m_folder.entryCount(), 1u);
}

// The temporary name must not grow with the target's: a name of NAME_MAX bytes still saves.
TEST_F(AtomicFileTest, SavesUnderTheLongestNameAFolderTakes) {
    const fs::path target = m_folder.path() / std::string(255, 'n');
    m_folder.put(target.filename().string(), "old");

    const Status written = writeFileAtomically(target, "new");
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(*readWholeFile(target), "new");
    EXPECT_EQ(m_folder.entryCount(), 1u);
}

TEST_F(AtomicFileTest, CreatesMissingParentFolders) {
    const fs::path target = m_folder.path() / "ini" / "sub" / "recent.txt";

    const Status written = writeFileAtomically(target, "x\r\n");
    ASSERT_TRUE(written.ok()) << written.error().message;
    EXPECT_EQ(*readWholeFile(target), "x\r\n");
}

TEST_F(AtomicFileTest, KeepsModeOfReplacedFile) {
    const fs::path target = m_folder.put("private.ini", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(writeFileAtomically(target, "new").ok());
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Failures that hit root too: no permission bits involved.
TEST_F(AtomicFileTest, TargetIsFolderFailsAndKeepsIt) {
    const fs::path target = m_folder.path() / "taken";
    fs::create_directory(target);
    m_folder.put("taken/inside.txt", "keep");

    EXPECT_FALSE(writeFileAtomically(target, "new").ok());
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(*readWholeFile(target / "inside.txt"), "keep");
    EXPECT_EQ(m_folder.entryCount(), 1u) << "temporary file left behind";
}

TEST_F(AtomicFileTest, ParentIsFileFails) {
    m_folder.put("plain", "keep");

    EXPECT_FALSE(writeFileAtomically(m_folder.path() / "plain" / "x.txt", "new").ok());
    EXPECT_EQ(*readWholeFile(m_folder.path() / "plain"), "keep");
}

#ifndef _WIN32
// A file size limit makes the write fail part way, after the temporary file has been created:
// for a file replaced by a rename and for one written in place (it has a second hard link).
TEST_F(AtomicFileTest, FailedWriteKeepsOldFile) {
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "plain");
        fs::remove_all(m_folder.path());
        fs::create_directory(m_folder.path());
        const fs::path target = m_folder.put("config.ini", "old");
        if (hardLinked)
            fs::create_hard_link(target, m_folder.path() / "twin.ini");

        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 4096;
        const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

        const Status written = writeFileAtomically(target, std::string(1 << 20, 'x'));

        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().code, EFBIG);
        EXPECT_EQ(*readWholeFile(target), "old");
        EXPECT_EQ(m_folder.entryCount(), hardLinked ? 2u : 1u) << "temporary file left behind";
    }
}
#endif

} // namespace
} // namespace lumetra
