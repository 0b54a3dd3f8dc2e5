/*
 * Tests FileBlockReader, which opens a file once and copies bytes from any offset into a caller's
 * buffer, returning how many it copied. The reader works in blocks of BlockSize bytes and caches
 * CachedBlocks of them. readString wraps read into a string cut to the returned count, so reads
 * that stop early show up as shorter strings. The tests check reads against the written bytes in
 * several cases: across block boundaries, through evicted blocks, at and past the end, on a file
 * shortened or restored after opening, and on a file renamed and replaced after opening. They also
 * check the error codes and messages for paths that cannot be opened.
 */
#include "core/hex/fileblockreader.h"
#include "tempfolder.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

constexpr std::size_t Block = FileBlockReader::BlockSize;

// Bytes that differ from block to block and within one, so a copy from the wrong place shows.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / Block * 13) & 0xFF);
    return bytes;
}

std::string readString(const FileBlockReader& file, std::uint64_t offset, std::size_t length) {
    std::string bytes(length, '\0');
    // The span covers the string's own buffer, and the resize trims the string to the count
    // actually read.
    bytes.resize(file.read(offset, {reinterpret_cast<std::uint8_t*>(bytes.data()), length}));
    return bytes;
}

class FileBlockReaderTest : public testing::Test {
protected:
    FileBlockReader load(const fs::path& path) const {
        Result<FileBlockReader> file = FileBlockReader::open(path);
        EXPECT_TRUE(file.ok()) << file.error().message;
        // The reader is moved out of the Result, so callers hold it as a plain const object.
        return std::move(file).value();
    }

    TempFolder m_folder;
};

TEST_F(FileBlockReaderTest, ReadsBytesUnchanged) {
    const std::string bytes("a\0b\xff\r\n", 6);
    const FileBlockReader file = load(m_folder.put("f.bin", bytes));
    EXPECT_EQ(file.size(), bytes.size());
    EXPECT_EQ(readString(file, 0, 100), bytes);
    EXPECT_EQ(readString(file, 3, 2), "\xff\r");

    const FileBlockReader empty = load(m_folder.put("empty", ""));
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(readString(empty, 0, 1), "");
}

// More blocks than the cache holds, so reads also come from evicted and refilled blocks.
TEST_F(FileBlockReaderTest, ReadsAnywhereMatchTheFile) {
    // Eight more blocks than the cache holds, plus 123 bytes, so the last block is only partly
    // filled.
    const std::string bytes = pattern((FileBlockReader::CachedBlocks + 8) * Block + 123);
    const FileBlockReader file = load(m_folder.put("f.bin", bytes));
    ASSERT_EQ(file.size(), bytes.size());

    struct Case {
        const char* name;
        std::uint64_t offset;
        std::size_t length;
    };
    const Case cases[] = {
        {"start", 0, 16},
        {"across a block boundary", Block - 5, 10},
        {"one whole block", 2 * Block, Block},
        {"whole blocks with parts on both sides", Block + 1, 3 * Block},
        {"the last bytes", bytes.size() - 7, 7},
        {"cut at the end", bytes.size() - 3, 100},
        {"at the end", bytes.size(), 10},
        {"past the end", bytes.size() + Block, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets at or past the end expect nothing; the check is needed because substr throws for
        // an offset beyond the size.
        const std::string expected =
            c.offset < bytes.size() ? bytes.substr(c.offset, c.length) : std::string();
        EXPECT_EQ(readString(file, c.offset, c.length), expected);
    }

    // The fixed seed 7 makes the 2000 rounds repeat exactly. An offset equal to the size is
    // allowed, and substr then gives an empty string, just as it clamps any length that runs past
    // the end.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t offset =
            std::uniform_int_distribution<std::size_t>(0, bytes.size())(random);
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 3 * Block)(random);
        ASSERT_EQ(readString(file, offset, length), bytes.substr(offset, length))
            << "at " << offset << " for " << length;
    }
}

// With a memory map this read past the new end raised SIGBUS.
TEST_F(FileBlockReaderTest, ShortenedFileReadsFewerBytes) {
    const std::string bytes = pattern(4 * Block);
    const fs::path path = m_folder.put("f.bin", bytes);
    const FileBlockReader file = load(path);
    // This read loads block 0 before the file shrinks, so the first case below reads it from the
    // cache.
    const std::string cached = readString(file, 10, 20);
    // The new end lies halfway through block 1, at one and a half blocks.
    const std::uint64_t end = Block + Block / 2;
    fs::resize_file(path, end);

    struct Case {
        const char* name;
        std::uint64_t offset;
        std::size_t length;
        std::size_t expected;
    };
    // Each case expects only the bytes below the new end. For example, reading 10 bytes from end -
    // 4 gives 4, and a four-block read from 0 gives end bytes.
    const Case cases[] = {
        {"before the new end", 10, 20, 20},
        {"across the new end", end - 4, 10, 4},
        {"from the new end", end, 10, 0},
        {"a whole block past it", 3 * Block, Block, 0},
        {"from the start over it", 0, 4 * Block, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readString(file, c.offset, c.length), bytes.substr(c.offset, c.expected));
    }
    EXPECT_EQ(file.size(), bytes.size()) << "the size is the one at opening";

    // A block found cut short is not kept: the file is read again.
    m_folder.put("f.bin", bytes);
    EXPECT_EQ(readString(file, end - 4, 10), bytes.substr(end - 4, 10));
}

TEST_F(FileBlockReaderTest, KeepsReadingTheFileItOpened) {
    const fs::path path = m_folder.put("f.bin", "old");
    Result<FileBlockReader> file = FileBlockReader::open(path);
    ASSERT_TRUE(file.ok());
    // Renaming the file and putting a new one at its path must not change what is read: the reader
    // keeps the file it opened, even after being moved out of the Result.
    fs::rename(path, m_folder.path() / "moved");
    m_folder.put("f.bin", "new content");

    const FileBlockReader moved = std::move(file).value();
    EXPECT_EQ(readString(moved, 0, 100), "old");
}

TEST_F(FileBlockReaderTest, UnopenableFilesAreErrors) {
    struct Case {
        const char* name;
        fs::path path;
        int code;
    };
    // /dev/null is a character device and must be refused with ENODEV, just as a folder gives
    // EISDIR.
    const Case cases[] = {
        {"missing", m_folder.path() / "missing.bin", ENOENT},
        {"folder", m_folder.path(), EISDIR},
        {"device", "/dev/null", ENODEV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<FileBlockReader> file = FileBlockReader::open(c.path);
        ASSERT_FALSE(file.ok());
        EXPECT_EQ(file.error().code, c.code);
        // rfind with position 0 succeeds only when the message begins with the quoted path text.
        EXPECT_EQ(file.error().message.rfind("Cannot open file \"" + c.path.string() + "\"", 0), 0u)
            << file.error().message;
    }
}

} // namespace
} // namespace lumetra
