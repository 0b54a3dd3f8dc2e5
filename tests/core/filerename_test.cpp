/*
 * Checks renameEntry. A file, a folder or a symbolic link is renamed in place to a new plain name.
 * A name that is taken fails with EEXIST, even when a folder holds it. An empty name, "..", a name
 * with a slash or one with an embedded NUL fails with EINVAL, and a missing entry fails with
 * ENOENT. After every case the folder holds exactly the expected names, and b.txt keeps its
 * content.
 */
#include "core/fileops/renameentry.h"
#include "fileopsfixture.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

TEST(FileRenameTest, NewNamesOnlyAndNothingReplaced) {
    struct Case {
        const char* entry;
        std::string newName;
        // The errno value the call must fail with; 0 means the rename must succeed.
        int error; // 0: renamed
    };
    const Case cases[] = {
        {"a.txt", "caf\xE9.txt", 0},
        {"folder", "renamed folder", 0},
        {"link", "other link", 0},
        {"a.txt", "b.txt", EEXIST},
        {"a.txt", "folder", EEXIST},
        {"a.txt", "", EINVAL},
        {"a.txt", "..", EINVAL},
        {"a.txt", "sub/x.txt", EINVAL},
        {"a.txt", std::string("nul\0x", 5), EINVAL},
        {"missing", "new", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " -> " + c.newName);
        TempFolder folder;
        folder.put("a.txt", "aaa");
        folder.put("b.txt", "bbb");
        fs::create_directory(folder.path() / "folder");
        // The link's target is relative, so it resolves to a.txt in the same folder; renaming the
        // link must move only the link itself.
        fs::create_symlink("a.txt", folder.path() / "link");
        // The names before the call. On success the old name is swapped for the new one and the
        // list sorted again; on failure the list must come out unchanged.
        std::vector<std::string> expected = namesIn(folder.path());
        const Status renamed = renameEntry(folder.path() / c.entry, c.newName);
        if (c.error == 0) {
            ASSERT_TRUE(renamed) << renamed.error().message;
            std::erase(expected, c.entry);
            expected.push_back(c.newName);
            std::sort(expected.begin(), expected.end());
        } else {
            ASSERT_FALSE(renamed);
            EXPECT_EQ(renamed.error().code, c.error);
        }
        EXPECT_EQ(namesIn(folder.path()), expected);
        // A rename refused with EEXIST must not have overwritten b.txt.
        EXPECT_EQ(readFile(folder.path() / "b.txt"), "bbb");
    }
}

// Renaming an entry to its own name succeeds and leaves the file and its content as they were.
TEST(FileRenameTest, TheSameNameChangesNothing) {
    TempFolder folder;
    folder.put("a.txt", "aaa");
    EXPECT_TRUE(renameEntry(folder.path() / "a.txt", "a.txt"));
    EXPECT_EQ(readFile(folder.path() / "a.txt"), "aaa");
}

} // namespace
} // namespace lumetra
