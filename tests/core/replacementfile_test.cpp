/*
 * Tests writeFileAtomically and ReplacementFile against every kind of entry a save path can name:
 * plain and new files, symbolic links and chains of them, dangling links and loops, kept modes,
 * hard links, folders, pipes, extended attributes and backups made on commit. Each table case
 * rebuilds an empty temporary folder, builds its situation, saves "new" and checks the error code
 * and message prefix. It then inspects the result and compares a sorted listing of every entry
 * left, so a stray temporary file fails the case. Permission cases fork a child that runs as uid
 * 65534 when the test runs as root, and get the save's message back through a pipe.
 */
#include "core/io/atomicfile.h"
#include "core/io/replacementfile.h"
#include "tempfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// lstat describes a link itself, not what it points to, so mode, inode and owner checks on a link
// path see the link. A failed call is recorded as a test failure, and the struct is still
// returned.
struct stat statusOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

class ReplacementFileTest : public testing::Test {
public:
    fs::path at(const std::string& name) const { return m_folder.path() / name; }
    // Every entry of the folder and its subfolders: a save leaves no temporary file behind.
    std::vector<std::string> entries() const {
        // Paths are relative to the temporary folder, such as "sub/real", and sorted so the
        // comparison does not depend on directory iteration order; links to folders are listed but
        // not followed.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.path()))
            names.push_back(entry.path().lexically_relative(m_folder.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder m_folder;
};

// Where a save of "new" to the path "save" ends up, for every kind of thing the path can name.
TEST_F(ReplacementFileTest, SaveTargets) {
    // make builds the situation before the save, check inspects it afterwards, and entries is the
    // full sorted listing expected once the save is done.
    struct Case {
        const char* name;
        std::function<void(ReplacementFileTest&)> make;
        int error; // 0: the save succeeds
        // Found with find, so an empty part matches any message.
        std::string messagePart;
        std::function<void(ReplacementFileTest&)> check;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"plain file",
         [](auto& t) { t.m_folder.put("save", "old content"); },
         0,
         "",
         [](auto& t) { EXPECT_EQ(readFile(t.at("save")), "new"); },
         {"save"}},
        {"new file",
         [](auto&) {},
         0,
         "",
         [](auto& t) { EXPECT_EQ(readFile(t.at("save")), "new"); },
         {"save"}},
        {"symbolic link: the target changes, the link stays",
         [](auto& t) {
             // The link text "real" is relative, so it resolves inside the temporary folder.
             t.m_folder.put("real", "old");
             fs::create_symlink("real", t.at("save"));
         },
         0,
         "",
         [](auto& t) {
             EXPECT_EQ(readFile(t.at("real")), "new");
             EXPECT_TRUE(fs::is_symlink(t.at("save")));
             // The link text is unchanged, so the save wrote through the link instead of putting a
             // file in its place.
             EXPECT_EQ(fs::read_symlink(t.at("save")), "real");
         },
         {"real", "save"}},
        {"chain of links into another folder",
         [](auto& t) {
             // save points relatively to sub/middle, which points by absolute path to sub/real:
             // two hops, one of each kind.
             fs::create_directory(t.at("sub"));
             t.m_folder.put("sub/real", "old");
             fs::create_symlink("sub/middle", t.at("save"));
             fs::create_symlink(t.at("sub/real"), t.at("sub/middle"));
         },
         0,
         "",
         [](auto& t) {
             EXPECT_EQ(readFile(t.at("sub/real")), "new");
             EXPECT_TRUE(fs::is_symlink(t.at("save")));
             EXPECT_TRUE(fs::is_symlink(t.at("sub/middle")));
         },
         {"save", "sub", "sub/middle", "sub/real"}},
        {"dangling link: refused, nothing created",
         [](auto& t) { fs::create_symlink("missing", t.at("save")); },
         ENOENT,
         "It is a symbolic link to",
         [](auto& t) { EXPECT_TRUE(fs::is_symlink(t.at("save"))); },
         {"save"}},
        {"link loop",
         [](auto& t) {
             // save and other point at each other, so resolving never ends and the save must fail
             // with ELOOP.
             fs::create_symlink("other", t.at("save"));
             fs::create_symlink("save", t.at("other"));
         },
         ELOOP,
         "",
         [](auto&) {},
         {"other", "save"}},
        {"mode 0640 kept",
         [](auto& t) {
             t.m_folder.put("save", "old");
             ::chmod(t.at("save").c_str(), 0640);
         },
         0,
         "",
         [](auto& t) { EXPECT_EQ(statusOf(t.at("save")).st_mode & 07777, 0640u); },
         {"save"}},
        {"executable mode kept through a link",
         [](auto& t) {
             // The mode is set on the target, and it is checked on the target after saving through
             // the link.
             t.m_folder.put("tool", "old");
             ::chmod(t.at("tool").c_str(), 0750);
             fs::create_symlink("tool", t.at("save"));
         },
         0,
         "",
         [](auto& t) { EXPECT_EQ(statusOf(t.at("tool")).st_mode & 07777, 0750u); },
         {"save", "tool"}},
        {"hard link: written in place, both names see the new content",
         [](auto& t) {
             t.m_folder.put("save", "old content");
             fs::create_hard_link(t.at("save"), t.at("twin"));
         },
         0,
         "",
         [](auto& t) {
             EXPECT_EQ(readFile(t.at("save")), "new");
             EXPECT_EQ(readFile(t.at("twin")), "new");
             // One inode for both names proves the file was overwritten in place; a new file
             // renamed over "save" would have left "twin" on the old inode.
             EXPECT_EQ(statusOf(t.at("save")).st_ino, statusOf(t.at("twin")).st_ino);
         },
         {"save", "twin"}},
        {"folder",
         [](auto& t) { fs::create_directory(t.at("save")); },
         EISDIR,
         "",
         [](auto& t) { EXPECT_TRUE(fs::is_directory(t.at("save"))); },
         {"save"}},
        {"pipe: not replaced by a file",
         [](auto& t) { ASSERT_EQ(::mkfifo(t.at("save").c_str(), 0600), 0); },
         EINVAL,
         "It is not a regular file.",
         [](auto& t) { EXPECT_TRUE(fs::is_fifo(t.at("save"))); },
         {"save"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so entries left by an earlier case cannot leak
        // into the listing.
        fs::remove_all(m_folder.path());
        fs::create_directory(m_folder.path());
        c.make(*this);

        const Status saved = writeFileAtomically(at("save"), "new");

        if (c.error == 0) {
            EXPECT_TRUE(saved.ok()) << saved.error().message;
        } else {
            // An unexpected success returns from the whole test here, so the later cases do not
            // run.
            ASSERT_FALSE(saved.ok());
            EXPECT_EQ(saved.error().code, c.error) << saved.error().message;
            // rfind from position 0 returning 0 is a starts-with test: the message must open with
            // "Cannot write file \"" and the path as passed to the save.
            EXPECT_EQ(saved.error().message.rfind("Cannot write file \"" + at("save").string(), 0),
                      0u)
                << saved.error().message;
            EXPECT_NE(saved.error().message.find(c.messagePart), std::string::npos)
                << saved.error().message;
        }
        c.check(*this);
        EXPECT_EQ(entries(), c.entries);
    }
}

// Extracted files must never reach outside their folder through a link that was there.
TEST_F(ReplacementFileTest, ReplacingAnEntryReplacesALinkItself) {
    m_folder.put("outside", "keep");
    fs::create_symlink(at("outside"), at("member"));

    // With ReplaceEntry the link named member is replaced by a regular file, and the file it
    // pointed to keeps "keep".
    ASSERT_TRUE(writeFileAtomically(at("member"), "new", ExistingEntry::ReplaceEntry).ok());
    EXPECT_FALSE(fs::is_symlink(at("member")));
    EXPECT_EQ(readFile(at("member")), "new");
    EXPECT_EQ(readFile(at("outside")), "keep");
}

TEST_F(ReplacementFileTest, TargetIsThePathWithItsLinksResolved) {
    m_folder.put("real", "old");
    fs::create_symlink("real", at("link"));
    // create resolves the link, so target() names "real" and not "link".
    const Result<ReplacementFile> file = ReplacementFile::create(at("link"));
    ASSERT_TRUE(file.ok()) << file.error().message;
    EXPECT_EQ(file->target(), at("real"));
}

TEST_F(ReplacementFileTest, KeepsExtendedAttributes) {
    const fs::path target = m_folder.put("save", "old");
    // Where the folder's file system refuses user attributes, the test is skipped instead of
    // failed.
    if (::setxattr(target.c_str(), "user.lumetra", "tag", 3, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);

    ASSERT_TRUE(writeFileAtomically(target, "new").ok());
    char value[8] = {};
    // getxattr gives the value's length, 3; the buffer was zeroed, so STREQ works though no
    // terminator is stored.
    EXPECT_EQ(::getxattr(target.c_str(), "user.lumetra", value, sizeof value), 3);
    EXPECT_STREQ(value, "tag");
}

TEST_F(ReplacementFileTest, BackupOfAHardLinkedFileIsACopy) {
    const fs::path target = m_folder.put("data.bin", "old");
    fs::create_hard_link(target, at("twin"));
    Result<ReplacementFile> file = ReplacementFile::create(target);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.value().write({reinterpret_cast<const std::uint8_t*>("new"), 3}).ok());

    // The backup holds "old" while "twin" sees "new", and a link count of 2 shows that data.bin
    // and twin still share one inode and the backup is a separate copy.
    ASSERT_TRUE(file.value().commit(at("data.bin.bak")).ok());
    EXPECT_EQ(readFile(at("data.bin.bak")), "old");
    EXPECT_EQ(readFile(at("twin")), "new");
    EXPECT_EQ(statusOf(target).st_nlink, 2u);
}

// Root may write any file, so the permission checks run in a child process as another user.
constexpr uid_t Unprivileged = 65534; // nobody

// The save's error message, or "" when it succeeded.
std::string saveAsUnprivileged(const fs::path& path, std::string_view bytes) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    // The child drops privileges only when running as root; otherwise it saves as the user running
    // the test.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Supplementary groups and the group id are dropped before the user id, since once the uid
        // is no longer 0 they could not be changed; failure exits with 2.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 ||
                                 ::setresgid(Unprivileged, Unprivileged, Unprivileged) != 0 ||
                                 ::setresuid(Unprivileged, Unprivileged, Unprivileged) != 0))
            ::_exit(2);
        const Status saved = writeFileAtomically(path, bytes);
        // A successful save sends an empty message; writing 0 bytes returns 0 and still counts as
        // sent.
        const std::string message = saved ? "" : saved.error().message;
        const bool sent = ::write(channel[1], message.data(), message.size()) ==
                          static_cast<ssize_t>(message.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[512];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Any abnormal exit turns into a message no test expects, so the comparison fails and shows
    // the status.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status);
    return message;
}

class UnprivilegedSaveTest : public ReplacementFileTest {
protected:
    void SetUp() override {
        ::chmod(m_folder.path().c_str(), 0755);
        fs::create_directory(at("home"));
    }
    // A file of the unprivileged user (or of the user running the test).
    fs::path userFile(const std::string& name, mode_t mode) {
        const fs::path file = m_folder.put(name, "old");
        giveAway(file);
        ::chmod(file.c_str(), mode);
        return file;
    }
    // Only root can hand files over; otherwise they stay with the user running the test, who is
    // also the user of the child.
    void giveAway(const fs::path& path) {
        if (::geteuid() == 0) {
            // lchown changes a link itself, not its target.
            EXPECT_EQ(::lchown(path.c_str(), Unprivileged, Unprivileged), 0);
        }
    }
};

TEST_F(UnprivilegedSaveTest, ReadOnlyFileIsRefusedWithThePlatformsReason) {
    giveAway(at("home"));
    const fs::path file = userFile("home/locked.txt", 0444);
    fs::create_symlink("locked.txt", at("home/link"));
    giveAway(at("home/link"));

    // Through the file and through the link alike, the message names the resolved file, ends with
    // the platform's text for EACCES, and leaves content, mode and listing as they were.
    for (const fs::path& path : {file, at("home/link")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(saveAsUnprivileged(path, "new"),
                  "Cannot write file \"" + file.string() + "\". Permission denied");
        EXPECT_EQ(readFile(file), "old");
        EXPECT_EQ(statusOf(file).st_mode & 07777, 0444u);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"home", "home/link", "home/locked.txt"}));
}

// The folder takes no temporary file, but the file may be written: it is overwritten in place.
TEST_F(UnprivilegedSaveTest, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
    giveAway(at("home"));
    const fs::path file = userFile("home/notes.txt", 0644);
    // The inode is kept to show below that the save overwrote the file instead of renaming a new
    // one over it.
    const ino_t inode = statusOf(file).st_ino;
    ::chmod(at("home").c_str(), 0555);

    EXPECT_EQ(saveAsUnprivileged(file, "new content"), "");
    EXPECT_EQ(readFile(file), "new content");
    EXPECT_EQ(statusOf(file).st_ino, inode);
    EXPECT_EQ(entries(), (std::vector<std::string>{"home", "home/notes.txt"}));

    // A new file in the read-only folder cannot be created at all, so only the message prefix is
    // checked.
    EXPECT_EQ(saveAsUnprivileged(at("home/new.txt"), "x").rfind("Cannot write file", 0), 0u);
    ::chmod(at("home").c_str(), 0755);
}

// A rename would hand the file to the user saving it; written in place it keeps its owner.
TEST_F(UnprivilegedSaveTest, SharedFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file to another owner";
    ::chmod(at("home").c_str(), 0777);
    const fs::path file = m_folder.put("home/shared.txt", "old");
    // Owned by root with the unprivileged group and mode 0664, the file is writable by the child
    // only through its group.
    ASSERT_EQ(::chown(file.c_str(), 0, Unprivileged), 0);
    ::chmod(file.c_str(), 0664);

    // The folder is 0777, so a temporary file and a rename were possible; the owner, group and
    // mode checked below show the file was written in place.
    EXPECT_EQ(saveAsUnprivileged(file, "new"), "");
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(statusOf(file).st_uid, 0u);
    EXPECT_EQ(statusOf(file).st_gid, Unprivileged);
    EXPECT_EQ(statusOf(file).st_mode & 07777, 0664u);
    EXPECT_EQ(entries(), (std::vector<std::string>{"home", "home/shared.txt"}));
}

} // namespace
} // namespace lumetra
