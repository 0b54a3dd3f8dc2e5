#include "core/io/beneathfolder.h"
#include "tempfolder.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Both ways of resolving give the same answers: folders below the root open, anything that
// would go through a link, climb out or start at "/" does not.
TEST(BeneathFolderTest, OpensOnlyRealFoldersBelowTheRoot) {
    TempFolder folder;
    fs::create_directories(folder.path() / "root/a/b");
    fs::create_directories(folder.path() / "elsewhere/b");
    folder.put("root/file", "x");
    fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "root/link");
    fs::create_directory_symlink("b", folder.path() / "root/a/inner");
    const int root = ::open((folder.path() / "root").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);

    const struct {
        const char* relative;
        int error; // 0: opens
    } cases[] = {
        {"", 0},
        {"a", 0},
        {"a/b", 0},
        {"a//b/", 0},
        {"link", ELOOP},
        {"link/b", ELOOP},
        {"a/inner", ELOOP},
        {"../elsewhere", EXDEV},
        {"a/../a", EXDEV},
        {"./a", EXDEV},
        {"/tmp", EXDEV},
        {"file", ENOTDIR},
        {"missing", ENOENT},
    };
    for (const auto walk : {BeneathFolder::Walk::Openat2, BeneathFolder::Walk::ComponentByComponent,
                            BeneathFolder::Walk::Automatic}) {
        SCOPED_TRACE(static_cast<int>(walk));
        const auto probe = BeneathFolder::open(root, "", walk);
        if (!probe && (probe.error().code == ENOSYS || probe.error().code == EPERM)) {
            continue; // no openat2 here; Automatic walks instead
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.relative);
            const auto opened = BeneathFolder::open(root, c.relative, walk);
            if (c.error == 0) {
                ASSERT_TRUE(opened) << opened.error().code;
                struct stat inside {};
                EXPECT_EQ(::fstat(opened->fd(), &inside), 0);
                EXPECT_TRUE(S_ISDIR(inside.st_mode));
            } else {
                ASSERT_FALSE(opened);
                EXPECT_EQ(opened.error().code, c.error);
            }
        }
        // The descriptor is a folder to work in: its entries are reached by name.
        const auto b = BeneathFolder::open(root, "a", walk);
        ASSERT_TRUE(b);
        struct stat status {};
        EXPECT_EQ(::fstatat(b->fd(), "b", &status, AT_SYMLINK_NOFOLLOW), 0);
    }
    ::close(root);
}

} // namespace
} // namespace lumetra
