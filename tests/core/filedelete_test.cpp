/*
 * Tests deleteFile against five kinds of entry, each in its own fresh TempFolder. A plain file
 * with byte 0xE9 in its name, a link to a file and a dangling link are removed as entries. A
 * folder fails with EISDIR and a missing name with ENOENT, and the error message holds the name.
 * The folder listing and the untouched "target" file show that only the named entry went, and that
 * a link was not followed to its file.
 */
#include "core/fileops/deletefile.h"
#include "fileopsfixture.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

TEST(FileDeleteTest, DeletesTheEntryItselfAndRefusesFolders) {
    struct Case {
        const char* name;
        int error; // 0: deleted
    };
    const Case cases[] = {
        {"file \xE9", 0},   {"link to target", 0}, {"dangling link", 0},
        {"folder", EISDIR}, {"missing", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.put("target", "kept");
        folder.put("file \xE9", "gone");
        fs::create_directory(folder.path() / "folder");
        fs::create_symlink("target", folder.path() / "link to target");
        fs::create_symlink("nowhere", folder.path() / "dangling link");
        // The listing is taken before the delete. A success then expects exactly the deleted name
        // gone, and a failure expects no change.
        std::vector<std::string> expected = namesIn(folder.path());
        const Status deleted = deleteFile(folder.path() / c.name);
        if (c.error == 0) {
            ASSERT_TRUE(deleted) << deleted.error().message;
            std::erase(expected, c.name);
        } else {
            ASSERT_FALSE(deleted);
            EXPECT_EQ(deleted.error().code, c.error);
            EXPECT_NE(deleted.error().message.find(c.name), std::string::npos);
        }
        EXPECT_EQ(namesIn(folder.path()), expected);
        // "target" still reading "kept" shows that deleting "link to target" removed the link, not
        // the file it points to.
        EXPECT_EQ(readFile(folder.path() / "target"), "kept");
    }
}

} // namespace
} // namespace lumetra
