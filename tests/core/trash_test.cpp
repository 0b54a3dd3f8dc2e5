#include "core/desktop/trash.h"
#include "fileopsfixture.h"
#include "scopedvariable.h"
#include "sharedmemoryfolder.h"

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace lumetra {
namespace {

// Seconds since the epoch of a DeletionDate= value read as local time; nullopt when it is not
// exactly YYYY-MM-DDThh:mm:ss.
std::optional<std::time_t> deletionTime(const std::string& text) {
    std::tm local{};
    local.tm_isdst = -1;
    const char* end = ::strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
    if (text.size() != 19 || end == nullptr || *end != '\0')
        return std::nullopt;
    return std::mktime(&local);
}

// The Path= value of an info file made as the trash makes them, after checking the rest of it.
std::string recordedPath(const fs::path& infoFile, std::time_t before) {
    const std::string info = readFile(infoFile);
    const std::string head = "[Trash Info]\nPath=";
    const std::size_t dateAt = info.find("\nDeletionDate=");
    if (info.rfind(head, 0) != 0 || dateAt == std::string::npos || info.back() != '\n') {
        ADD_FAILURE() << "not an info file: " << info;
        return {};
    }
    const std::string date = info.substr(dateAt + 14, info.size() - dateAt - 15);
    const std::optional<std::time_t> deleted = deletionTime(date);
    EXPECT_TRUE(deleted && *deleted >= before - 1 && *deleted <= std::time(nullptr))
        << "DeletionDate=" << date;
    return info.substr(head.size(), dateAt - head.size());
}

class TrashTest : public testing::Test {
protected:
    TrashTest() { fs::create_directory(m_work); }

    fs::path trashed(const std::string& name) const { return m_trash / "files" / name; }
    fs::path info(const std::string& name) const {
        return m_trash / "info" / (name + ".trashinfo");
    }
    std::size_t infoCount() const {
        std::error_code missing;
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_trash / "info", missing), {}));
    }

    TempFolder m_folder;
    ScopedVariable m_dataHome{"XDG_DATA_HOME", m_folder.path() / "data"};
    fs::path m_work = fs::canonical(m_folder.path()) / "work";
    fs::path m_trash = m_folder.path() / "data" / "Trash";
    std::time_t m_start = std::time(nullptr);
};

// Each kind of entry leaves its place whole and is recorded by its absolute path; a link goes
// as the link and its target stays.
TEST_F(TrashTest, MovesFilesFoldersAndLinksToTheHomeTrash) {
    const fs::path file = m_work / "notes.txt";
    const fs::path folder = m_work / "photos";
    const fs::path link = m_work / "shortcut";
    std::ofstream(file) << "text";
    fs::create_directories(folder / "inner");
    std::ofstream(folder / "inner" / "a.jpg") << "jpeg";
    fs::create_symlink(file, link);

    ASSERT_TRUE(moveToTrash(link)) << moveToTrash(link).error().message;
    ASSERT_TRUE(moveToTrash(folder));
    ASSERT_TRUE(moveToTrash(file));

    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(trashed("shortcut")), file);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(readFile(trashed("photos") / "inner" / "a.jpg"), "jpeg");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(trashed("notes.txt")), "text");
    for (const char* name : {"shortcut", "photos", "notes.txt"}) {
        EXPECT_EQ(recordedPath(info(name), m_start), (m_work / name).native()) << name;
    }
    for (const char* made : {"files", "info"}) {
        EXPECT_EQ(linkStatus(m_trash / made).st_mode & 07777, 0700u) << made;
    }
}

// Path= holds the name's bytes, whatever their encoding, with all but the plainest escaped.
TEST_F(TrashTest, RecordsThePathPercentEncodedFromItsBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"caf\xE9 menu.txt", "caf%E9%20menu.txt"},
        {"100% & more#1.txt", "100%25%20%26%20more%231.txt"},
        {"Ab-9_x.~y", "Ab-9_x.~y"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
    };
    for (const auto& [name, encoded] : cases) {
        SCOPED_TRACE(encoded);
        std::ofstream(m_work / name) << name;
        ASSERT_TRUE(moveToTrash(m_work / name));
        EXPECT_EQ(readFile(trashed(name)), name);
        EXPECT_EQ(recordedPath(info(name), m_start), m_work.native() + "/" + encoded);
    }
}

// A relative path and a folder reached through a link are recorded as where the entry lies.
TEST_F(TrashTest, RecordsTheRealAbsoluteFolder) {
    fs::create_directory(m_work / "real");
    fs::create_directory_symlink(m_work / "real", m_work / "via");
    std::ofstream(m_work / "real" / "a.txt") << "a";
    std::ofstream(m_work / "real" / "b.txt") << "b";
    ASSERT_TRUE(moveToTrash(m_work / "via" / "a.txt"));
    const fs::path before = fs::current_path();
    fs::current_path(m_work / "real");
    const Status relative = moveToTrash("b.txt");
    fs::current_path(before);
    ASSERT_TRUE(relative);
    EXPECT_EQ(recordedPath(info("a.txt"), m_start), (m_work / "real" / "a.txt").native());
    EXPECT_EQ(recordedPath(info("b.txt"), m_start), (m_work / "real" / "b.txt").native());
    EXPECT_TRUE(fs::exists(m_work / "via"));
}

// The home trash's folders may be reached through links, as with a ~/.local kept elsewhere.
TEST_F(TrashTest, HomeTrashMayLieBehindALinkedFolder) {
    const fs::path real = m_folder.path() / "real data";
    fs::create_directory(real);
    fs::create_directory_symlink(real, m_folder.path() / "linked");
    const ScopedVariable linked("XDG_DATA_HOME", m_folder.path() / "linked");
    std::ofstream(m_work / "a.txt") << "a";
    ASSERT_TRUE(moveToTrash(m_work / "a.txt"));
    EXPECT_EQ(readFile(real / "Trash" / "files" / "a.txt"), "a");
}

// A taken name gets the next number, whether its info file or only its trashed file is there.
TEST_F(TrashTest, TakenNamesAreNumbered) {
    for (const char* content : {"first", "second", "third"}) {
        std::ofstream(m_work / "same.txt") << content;
        ASSERT_TRUE(moveToTrash(m_work / "same.txt")) << content;
    }
    EXPECT_EQ(readFile(trashed("same.txt")), "first");
    EXPECT_EQ(readFile(trashed("same.txt.2")), "second");
    EXPECT_EQ(readFile(trashed("same.txt.3")), "third");
    EXPECT_EQ(recordedPath(info("same.txt.3"), m_start), (m_work / "same.txt").native());

    std::ofstream(trashed("orphan.txt")) << "left behind";
    std::ofstream(m_work / "orphan.txt") << "new";
    ASSERT_TRUE(moveToTrash(m_work / "orphan.txt"));
    EXPECT_EQ(readFile(trashed("orphan.txt")), "left behind");
    EXPECT_EQ(readFile(trashed("orphan.txt.2")), "new");
    EXPECT_FALSE(fs::exists(info("orphan.txt")));
    EXPECT_TRUE(fs::exists(info("orphan.txt.2")));
}

// Nothing is recorded for an entry that does not go to the trash: a missing one, a path naming
// no entry of its own (the working folder, a parent, the root) or a rename that fails.
TEST_F(TrashTest, FailuresLeaveNoInfoFile) {
    const Status missing = moveToTrash(m_work / "missing.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_NE(missing.error().message.find("missing.txt"), std::string::npos);
    EXPECT_EQ(infoCount(), 0u);

    for (const fs::path& refused : {fs::path(), m_work / ".", m_work / "..", fs::path("/")}) {
        SCOPED_TRACE(refused);
        const Status failed = moveToTrash(refused);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, EINVAL);
    }
    EXPECT_TRUE(fs::exists(m_work));
    EXPECT_EQ(infoCount(), 0u);

    std::ofstream(m_work / "kept.txt") << "kept";
    for (const int renameError : {EACCES, EXDEV}) {
        SCOPED_TRACE(renameError);
        InjectedCalls calls;
        calls.renameError = renameError;
        const Status failed = moveToTrash(m_work / "kept.txt", calls);
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().code, renameError);
        EXPECT_EQ(readFile(m_work / "kept.txt"), "kept");
        EXPECT_EQ(infoCount(), 0u);
    }
}

// On another file system than the home trash the entry goes to the trash at the top of its own
// file system (here the tmpfs /dev/shm), by a path relative to that top. Runs only where
// /dev/shm is its own file system and holds no trash of anyone's yet, since it is shared.
TEST(TopDirectoryTrashTest, UsesTheTrashOfTheEntrysFileSystem) {
    TempFolder home;
    SharedMemoryFolder shared;
    const fs::path top = "/dev/shm";
    const std::string uid = std::to_string(::getuid());
    const fs::path sharedTrash = top / ".Trash";
    const fs::path ownTrash = top / (".Trash-" + uid);
    if (shared.path().empty() || linkStatus(top).st_dev == linkStatus(home.path()).st_dev ||
        fs::exists(fs::symlink_status(sharedTrash)) || fs::exists(ownTrash)) {
        GTEST_SKIP() << "/dev/shm is no separate file system without a trash";
    }
    const ScopedVariable dataHome("XDG_DATA_HOME", home.path());

    struct Case {
        const char* name;
        void (*prepare)(const fs::path& sharedTrash, const fs::path& aside);
        bool usesSharedTrash;
    };
    const std::vector<Case> cases = {
        {"no .Trash", [](const fs::path&, const fs::path&) {}, false},
        {"sticky .Trash",
         [](const fs::path& trash, const fs::path&) {
             fs::create_directory(trash);
             ::chmod(trash.c_str(), 01777);
         },
         true},
        {".Trash without the sticky bit",
         [](const fs::path& trash, const fs::path&) {
             fs::create_directory(trash);
             ::chmod(trash.c_str(), 0777);
         },
         false},
        {".Trash a link to a sticky folder",
         [](const fs::path& trash, const fs::path& aside) {
             fs::create_directory(aside);
             ::chmod(aside.c_str(), 01777);
             fs::create_directory_symlink(aside, trash);
         },
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.prepare(sharedTrash, shared.path() / "aside");
        const fs::path entry = shared.path() / "on shm.txt";
        std::ofstream(entry) << test.name;
        const Status trashed = moveToTrash(entry);
        const fs::path trash = test.usesSharedTrash ? sharedTrash / uid : ownTrash;
        EXPECT_TRUE(trashed) << (trashed ? "" : trashed.error().message);
        EXPECT_FALSE(fs::exists(entry));
        EXPECT_EQ(readFile(trash / "files" / "on shm.txt"), test.name);
        EXPECT_EQ(recordedPath(trash / "info" / "on shm.txt.trashinfo", std::time(nullptr) - 5),
                  shared.path().filename().native() + "/on%20shm.txt");
        if (!test.usesSharedTrash) {
            EXPECT_EQ(linkStatus(ownTrash).st_mode & 07777, 0700u);
        }
        EXPECT_EQ(fs::remove_all(home.path() / "Trash"), 0u) << "nothing in the home trash";
        std::error_code ignored;
        fs::remove_all(sharedTrash, ignored);
        fs::remove_all(ownTrash, ignored);
        fs::remove_all(shared.path() / "aside", ignored);
    }

    // Another user's link in place of the user's own trash is not followed, nor is the entry
    // copied to the home trash instead.
    fs::create_directory(shared.path() / "aside");
    fs::create_directory_symlink(shared.path() / "aside", ownTrash);
    const fs::path entry = shared.path() / "kept.txt";
    std::ofstream(entry) << "kept";
    const Status refused = moveToTrash(entry);
    fs::remove(ownTrash);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EXDEV);
    EXPECT_EQ(readFile(entry), "kept");
    EXPECT_TRUE(fs::is_empty(shared.path() / "aside"));
    EXPECT_FALSE(fs::exists(home.path() / "Trash"));
}

} // namespace
} // namespace lumetra
