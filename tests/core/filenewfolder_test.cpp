/*
 * Checks createNewFolder. The first call takes "New Folder". A later call skips every numbered
 * name that any entry already holds, and a plain file on such a name is left as it was. A missing
 * parent folder fails with errno ENOENT.
 */
#include "core/fileops/newfolder.h"
#include "fileopsfixture.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

TEST(FileNewFolderTest, TakesTheFirstFreeNameAndKeepsWhatIsThere) {
    TempFolder folder;
    const auto first = createNewFolder(folder.path());
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(*first, folder.path() / "New Folder");
    // A file now holds the second name while "New Folder" is also taken, so the next call must
    // skip both and land on "(3)" without replacing the file.
    folder.put("New Folder (2)", "a file holds this name");
    const auto third = createNewFolder(folder.path());
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, folder.path() / "New Folder (3)");
    EXPECT_TRUE(fs::is_directory(*third));
    EXPECT_EQ(readFile(folder.path() / "New Folder (2)"), "a file holds this name");

    const auto missing = createNewFolder(folder.path() / "missing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
}

} // namespace
} // namespace lumetra
