#include "core/config/linefile.h"
#include "core/io/atomicfile.h"
#include "tempfolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

using Lines = std::vector<std::string>;

struct SplitCase {
    std::string text;
    Lines lines;
};

TEST(SplitLines, LineEndsAndNul) {
    const std::vector<SplitCase> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {" a \t\r\n\tb ", {" a \t", "\tb "}},
        {std::string("AB\0CD", 5), {"AB"}},
        {std::string("AB\r\n\0CD\r\n", 9), {"AB"}},
        {std::string("\0AB", 3), {}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(splitLines(c.text), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(JoinLines, EndsEveryLineWithCrLf) {
    EXPECT_EQ(joinLines({}), "");
    EXPECT_EQ(joinLines({""}), "\r\n");
    EXPECT_EQ(joinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(EntryCount, RoundsDown) {
    const Lines five(5);
    EXPECT_EQ(entryCount(five, 2), 2u);
    EXPECT_EQ(entryCount(five, 3), 1u);
    EXPECT_EQ(entryCount(Lines(1), 2), 0u);
    EXPECT_EQ(entryCount(Lines(6), 3), 2u);
}

class LineFileTest : public testing::Test {
protected:
    TempFolder m_folder;
};

TEST_F(LineFileTest, WritesCrLfAndReadsBack) {
    const fs::path path = m_folder.path() / "ffolders" / "files.txt";
    const Lines lines = {"/home/u/a b.txt", "", "/tmp/c"};

    ASSERT_TRUE(writeLineFile(path, lines).ok());
    EXPECT_EQ(*readWholeFile(path), "/home/u/a b.txt\r\n\r\n/tmp/c\r\n");
    const Result<Lines> read = readLineFile(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(*read, lines);
}

TEST_F(LineFileTest, EmptyFileHasNoLines) {
    ASSERT_TRUE(writeLineFile(m_folder.path() / "empty.txt", {}).ok());

    const Result<Lines> read = readLineFile(m_folder.path() / "empty.txt");
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read->empty());
}

TEST_F(LineFileTest, MissingFileNamesThePath) {
    const fs::path path = m_folder.path() / "ini" / "recent.txt";

    const Result<Lines> read = readLineFile(path);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message.rfind("Cannot open file \"" + path.string() + "\". ", 0), 0u)
        << read.error().message;
}

} // namespace
} // namespace lumetra
