/*
 * Tests writeHexDump, which turns a source file into lines of up to 16 bytes, each byte as two
 * uppercase hex digits and a blank, every line ended by CRLF, and writes the result to a target
 * path. simpleDump builds the same text one byte at a time and serves as the reference for random
 * inputs of chosen sizes. The other tests cover a dump written over its own source, a replaced
 * target keeping its permissions, sources that cannot be read, and targets that cannot be written.
 * They also cover a write cut short by a file size limit. The test folder's entry count after each
 * case shows whether a temporary file was left behind.
 */
#include "core/io/atomicfile.h"
#include "core/text/hexdump.h"
#include "tempfolder.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// The dump format written the obvious way, to check the fast writer against.
std::string simpleDump(const std::string& bytes) {
    std::string dump;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char text[4];
        // The cast to unsigned char keeps bytes above 0x7F from being sign-extended into eight
        // digits. The buffer of 4 holds two digits, the blank and the terminator.
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(bytes[i]));
        dump += text;
        // A line ends after every 16th byte (index 15, 31, ...) and after the last byte, so a
        // short last line still gets its CRLF, and empty input gives an empty dump.
        if (i % 16 == 15 || i + 1 == bytes.size()) {
            dump += "\r\n";
        }
    }
    return dump;
}

std::string randomBytes(std::size_t size) {
    // Seeding with the size gives each size the same bytes on every run, so a failure can be
    // repeated. The char cast keeps only the low byte of each generator output.
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator());
    }
    return bytes;
}

class HexDumpTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(HexDumpTest, SeventeenBytesMakeTwoLines) {
    std::string bytes;
    for (int i = 0; i < 16; ++i) {
        bytes += static_cast<char>(0xF0 + i);
    }
    // The 17th byte starts a second line that holds only "0A \r\n".
    bytes += '\x0A';
    const fs::path target = m_folder.path() / "dump.txt";

    ASSERT_TRUE(writeHexDump(m_folder.put("in.bin", bytes), target).ok());
    EXPECT_EQ(*readWholeFile(target), "F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF \r\n"
                                      "0A \r\n");
}

// Sizes around line ends and around power-of-two read blocks.
TEST_F(HexDumpTest, MatchesSimpleFormatter) {
    for (const std::size_t size :
         {0u, 1u, 15u, 16u, 17u, 256u, 1'000'003u, 1u << 20, (2u << 20) + 17}) {
        const std::string bytes = randomBytes(size);
        const fs::path target = m_folder.path() / "dump.txt";

        const Status written = writeHexDump(m_folder.put("in.bin", bytes), target);
        ASSERT_TRUE(written.ok()) << size << ": " << written.error().message;
        const std::string dump = *readWholeFile(target);
        // A full line is 16 * 3 + 2 = 50 characters and a partial line of r bytes is 3r + 2, so 17
        // bytes give 50 + 5 = 55 and 0 bytes give 0.
        EXPECT_EQ(dump.size(), size / 16 * 50 + (size % 16 == 0 ? 0 : size % 16 * 3 + 2)) << size;
        EXPECT_TRUE(dump == simpleDump(bytes)) << size; // no 3 MB diff printed
    }
    // Only in.bin and dump.txt should remain, since every round reuses both names.
    EXPECT_EQ(m_folder.entryCount(), 2u) << "temporary file left behind";
}

TEST_F(HexDumpTest, DumpOverItsOwnSource) {
    const std::string bytes = randomBytes(100'000);
    const fs::path path = m_folder.put("in.bin", bytes);

    // Source and target are the same path. The result must still equal the dump of the original
    // bytes, so the source cannot be changed before all of it has been read.
    ASSERT_TRUE(writeHexDump(path, path).ok());
    EXPECT_TRUE(*readWholeFile(path) == simpleDump(bytes));
}

TEST_F(HexDumpTest, ReplacesTargetKeepingItsMode) {
    // The old content is longer than the new dump, so leftover bytes would show if the target were
    // written over in place without being cut.
    const fs::path target = m_folder.put("dump.txt", "a longer old content than the new dump");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(writeHexDump(m_folder.put("in.bin", "\x01"), target).ok());
    EXPECT_EQ(*readWholeFile(target), "01 \r\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HexDumpTest, UnreadableSourceWritesNothing) {
    const fs::path target = m_folder.path() / "dump.txt";
    // A missing source must fail with ENOENT and a message naming the file, and it must create no
    // target.
    const Status missing = writeHexDump(m_folder.path() / "missing.bin", target);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().message.find("missing.bin"), std::string::npos);
    EXPECT_FALSE(fs::exists(target));

    // With a target already present, neither a missing source nor a folder given as the source may
    // touch it. The two entries left are dump.txt and folder.
    m_folder.put("dump.txt", "keep");
    fs::create_directory(m_folder.path() / "folder");
    EXPECT_FALSE(writeHexDump(m_folder.path() / "missing.bin", target).ok());
    EXPECT_FALSE(writeHexDump(m_folder.path() / "folder", target).ok());
    EXPECT_EQ(*readWholeFile(target), "keep");
    EXPECT_EQ(m_folder.entryCount(), 2u);
}

TEST_F(HexDumpTest, UnwritableTargetFails) {
    const fs::path source = m_folder.put("in.bin", "abc");
    fs::create_directory(m_folder.path() / "taken");
    // A missing parent folder and a folder standing at the target path both fail, and the folder
    // is left in place.
    EXPECT_FALSE(writeHexDump(source, m_folder.path() / "no-such-folder" / "dump.txt").ok());
    EXPECT_FALSE(writeHexDump(source, m_folder.path() / "taken").ok());
    EXPECT_TRUE(fs::is_directory(m_folder.path() / "taken"));
    // A pipe is written to by programs, not replaced by a file.
    ASSERT_EQ(::mkfifo((m_folder.path() / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(writeHexDump(source, m_folder.path() / "pipe").ok());
    EXPECT_TRUE(fs::is_fifo(m_folder.path() / "pipe"));
    // The three entries left are in.bin, taken and pipe.
    EXPECT_EQ(m_folder.entryCount(), 3u) << "temporary file left behind";
}

// A file size limit makes the write fail part way, after the temporary file has been created.
TEST_F(HexDumpTest, FailedWriteKeepsOldTarget) {
    const fs::path source = m_folder.put("in.bin", randomBytes(100'000));
    const fs::path target = m_folder.put("dump.txt", "old");

    // Only the soft limit is lowered, to 4096 bytes. 100,000 bytes dump to 6250 * 50 = 312,500
    // characters, far past the limit.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    // SIGXFSZ is ignored before the limit is lowered, so the write that crosses it returns EFBIG
    // instead of ending the process.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const Status written = writeHexDump(source, target);

    // The limit and handler are restored before any ASSERT, because a failed ASSERT returns from
    // the test and would leave the small limit in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, EFBIG);
    EXPECT_EQ(*readWholeFile(target), "old");
    EXPECT_EQ(m_folder.entryCount(), 2u) << "temporary file left behind";
}

} // namespace
} // namespace lumetra
