#include "core/hex/mappedfile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

class MappedFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("lumetra-mappedfile-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path put(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
        return m_dir / name;
    }

    fs::path m_dir;
};

TEST_F(MappedFileTest, MapsBytesUnchanged) {
    const std::string bytes("a\0b\xff\r\n", 6);
    const Result<MappedFile> file = MappedFile::open(put("f.bin", bytes));
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(file->size(), bytes.size());
    EXPECT_EQ(std::string(file->bytes().begin(), file->bytes().end()), bytes);
}

TEST_F(MappedFileTest, EmptyFileMapsToNothing) {
    const Result<MappedFile> file = MappedFile::open(put("empty", ""));
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(file->size(), 0u);
    EXPECT_TRUE(file->bytes().empty());
}

TEST_F(MappedFileTest, MapOutlivesRenameOfItsFile) {
    const fs::path path = put("f.bin", "old");
    Result<MappedFile> file = MappedFile::open(path);
    ASSERT_TRUE(file.ok());
    fs::rename(path, m_dir / "moved");
    put("f.bin", "new content");

    MappedFile moved = std::move(file).value();
    EXPECT_EQ(std::string(moved.bytes().begin(), moved.bytes().end()), "old");
}

TEST_F(MappedFileTest, UnopenableFilesAreErrors) {
    const fs::path missing = m_dir / "missing.bin";
    const Result<MappedFile> notThere = MappedFile::open(missing);
    ASSERT_FALSE(notThere.ok());
    EXPECT_EQ(notThere.error().code, ENOENT);
    EXPECT_EQ(notThere.error().message.rfind("Cannot open file \"" + missing.string() + "\"", 0),
              0u)
        << notThere.error().message;

    const Result<MappedFile> folder = MappedFile::open(m_dir);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().code, EISDIR);
}

} // namespace
} // namespace lumetra
