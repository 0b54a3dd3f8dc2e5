// The Properties dialog and the folder size counter behind its Size line.
#include "loaders/localpath.h"
#include "widgets/filefacts.h"
#include "widgets/foldersizecounter.h"
#include "widgets/propertiesdialog.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(size)); // sparse: the size is what is counted, not the disk used
}

struct Outcome {
    FolderTally tally;
    bool complete = false;
    bool arrived = false;
};

// Runs begin, then waits for the counter's finished signal; a counter that never finishes
// fails the test after ten seconds instead of hanging it.
Outcome awaitFinished(FolderSizeCounter& counter, const std::function<void()>& begin) {
    Outcome outcome;
    QEventLoop loop;
    QObject::connect(&counter, &FolderSizeCounter::finished, &loop,
                     [&](const FolderTally& tally, bool complete) {
                         outcome = {tally, complete, true};
                         loop.quit();
                     });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    begin();
    loop.exec();
    EXPECT_TRUE(outcome.arrived);
    return outcome;
}

QString field(const PropertiesDialog& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(name);
    return label ? label->text() : QString("(no %1 field)").arg(name);
}

// Root reads every folder whatever its permissions. For as long as this lives, threads that
// the calling thread starts lack the two capabilities that allow it, so the permissions hold
// for them as for anyone else; the calling thread gets them back afterwards.
class PermissionsEnforced {
public:
    PermissionsEnforced() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~PermissionsEnforced() {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    bool canOpen(const QString& folder) const {
        const int descriptor = ::open(localPath(folder).c_str(), O_RDONLY | O_DIRECTORY);
        if (descriptor >= 0)
            ::close(descriptor);
        return descriptor >= 0;
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

class FolderSizeCounterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_root = m_folder.filePath("root");
        ASSERT_TRUE(QDir().mkpath(m_root + "/docs/old"));
        ASSERT_TRUE(QDir().mkpath(m_root + "/empty"));
        writeFile(m_root + "/top.bin", 1000);
        writeFile(m_root + "/docs/a.txt", 20);
        writeFile(m_root + "/docs/old/b.txt", 300);
        writeFile(m_root + "/docs/old/big.bin", qint64(3) << 30);
    }

    QString m_root;
    // Bytes, files and folders of the tree made by SetUp.
    static constexpr qint64 TreeBytes = 1320 + (qint64(3) << 30);
    static constexpr qint64 TreeFiles = 4;
    static constexpr qint64 TreeFolders = 3;

private:
    QTemporaryDir m_folder;
};

TEST_F(FolderSizeCounterTest, AddsUpEverythingBelowTheFolder) {
    FolderSizeCounter counter(m_root);
    const Outcome outcome = awaitFinished(counter, [&] { counter.start(); });
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.tally.bytes, TreeBytes);
    EXPECT_EQ(outcome.tally.files, TreeFiles);
    EXPECT_EQ(outcome.tally.folders, TreeFolders);
    EXPECT_EQ(outcome.tally.unreadable, 0);
}

TEST_F(FolderSizeCounterTest, LinksCountAsFilesAndAreNotFollowed) {
    const QString outside = m_root + "/../outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(outside + "/large.bin", 1 << 20);
    ASSERT_TRUE(QFile::link(outside, m_root + "/docs/outside"));
    ASSERT_TRUE(QFile::link("..", m_root + "/docs/old/up")); // a loop, were it followed
    ASSERT_TRUE(QFile::link(m_root + "/top.bin", m_root + "/empty/top.bin"));

    FolderSizeCounter counter(m_root);
    const Outcome outcome = awaitFinished(counter, [&] { counter.start(); });
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.tally.bytes, TreeBytes);
    EXPECT_EQ(outcome.tally.files, TreeFiles + 3);
    EXPECT_EQ(outcome.tally.folders, TreeFolders);
}

TEST_F(FolderSizeCounterTest, SkipsFoldersItCannotRead) {
    const QString locked = m_root + "/docs/old";
    ASSERT_EQ(::chmod(localPath(locked).c_str(), 0), 0);
    FolderSizeCounter counter(m_root);
    Outcome outcome;
    {
        const PermissionsEnforced enforced;
        if (enforced.canOpen(locked)) {
            ::chmod(localPath(locked).c_str(), 0755);
            GTEST_SKIP() << "this process reads folders whatever their permissions";
        }
        outcome = awaitFinished(counter, [&] { counter.start(); });
    }
    ::chmod(localPath(locked).c_str(), 0755); // so the temporary folder can be removed
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(outcome.tally.bytes, 1020);
    EXPECT_EQ(outcome.tally.files, 2);
    EXPECT_EQ(outcome.tally.folders, TreeFolders); // the locked one is there, only not read
    EXPECT_EQ(outcome.tally.unreadable, 1);
}

// /dev/shm is a file system of its own under /dev where containers and most systems have one.
TEST(FolderSizeCounter, StaysOnTheFileSystemOfTheFolder) {
    struct stat dev {};
    struct stat shm {};
    if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev)
        GTEST_SKIP() << "/dev/shm is no mount point under /dev";
    QTemporaryDir elsewhere("/dev/shm/lumetra-XXXXXX");
    if (!elsewhere.isValid())
        GTEST_SKIP() << "/dev/shm cannot be written";
    const qint64 large = qint64(1) << 40;
    QFile file(elsewhere.filePath("large.bin"));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(large))
        GTEST_SKIP() << "/dev/shm holds no sparse file of a terabyte";

    FolderSizeCounter counter("/dev");
    const Outcome outcome = awaitFinished(counter, [&] { counter.start(); });
    EXPECT_TRUE(outcome.complete);
    EXPECT_LT(outcome.tally.bytes, large);
    EXPECT_GE(outcome.tally.folders, 1); // /dev/shm itself
}

TEST_F(FolderSizeCounterTest, AFolderThatIsNoneIsReportedUnreadable) {
    for (const QString& path : {m_root + "/top.bin", m_root + "/missing"}) {
        FolderSizeCounter counter(path);
        const Outcome outcome = awaitFinished(counter, [&] { counter.start(); });
        EXPECT_EQ(outcome.tally.unreadable, 1) << path.toStdString();
        EXPECT_EQ(outcome.tally.files + outcome.tally.folders, 0) << path.toStdString();
    }
}

TEST_F(FolderSizeCounterTest, TheDialogCountsAFolderToTheEnd) {
    PropertiesDialog dialog(m_root);
    auto* counter = dialog.findChild<FolderSizeCounter*>();
    ASSERT_TRUE(counter);
    EXPECT_TRUE(field(dialog, "size").endsWith("(counting...)"));
    const Outcome outcome = awaitFinished(*counter, [&] { dialog.show(); });
    EXPECT_TRUE(outcome.complete);
    EXPECT_EQ(field(dialog, "size"),
              "3,221,226,792 bytes (3.2 GB) in 4 files, 3 folders (complete)");
    EXPECT_EQ(field(dialog, "type"), "Folder");
}

TEST_F(FolderSizeCounterTest, ClosingTheDialogStopsTheCount) {
    PropertiesDialog dialog(m_root);
    auto* counter = dialog.findChild<FolderSizeCounter*>();
    ASSERT_TRUE(counter);
    // The counter reports once it has read the top folder; it is held there until the dialog
    // has been closed, so the rest of the tree is left for it to skip.
    QSemaphore reached;
    QSemaphore resume;
    std::atomic<bool> held{false};
    QObject::connect(
        counter, &FolderSizeCounter::progressed, counter,
        [&](const FolderTally&) {
            if (held.exchange(true))
                return;
            reached.release();
            resume.acquire();
        },
        Qt::DirectConnection);
    dialog.show();
    reached.acquire();
    const Outcome outcome = awaitFinished(*counter, [&] {
        dialog.close();
        resume.release();
    });
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.tally.files, 1); // top.bin alone
    EXPECT_EQ(outcome.tally.bytes, 1000);
    EXPECT_TRUE(field(dialog, "size").endsWith("(stopped)")) << field(dialog, "size").toStdString();
}

class PropertiesDialogTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const char* name) const { return m_folder.filePath(name); }
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};

TEST_F(PropertiesDialogTest, AFileShowsItsFields) {
    const QString file = path("notes.txt");
    writeFile(file, 12345);
    ASSERT_EQ(::chmod(localPath(file).c_str(), 0640), 0);
    const QDateTime modified(QDate(2021, 3, 4), QTime(5, 6));
    const QDateTime accessed(QDate(2022, 7, 8), QTime(9, 10));
    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(modified, QFileDevice::FileModificationTime));
        ASSERT_TRUE(handle.setFileTime(accessed, QFileDevice::FileAccessTime));
    }

    const PropertiesDialog dialog(file);
    EXPECT_EQ(field(dialog, "name"), "notes.txt");
    EXPECT_EQ(field(dialog, "location"), QFileInfo(file).absolutePath());
    EXPECT_FALSE(field(dialog, "type").isEmpty());
    EXPECT_EQ(field(dialog, "size"), "12,345 bytes (12.3 kB)");
    EXPECT_EQ(field(dialog, "permissions"), "rw-r----- (0640)");
    EXPECT_EQ(field(dialog, "owner"), QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    EXPECT_EQ(field(dialog, "group"), QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name));
    EXPECT_EQ(field(dialog, "modified"), fileTimeText(modified));
    EXPECT_EQ(field(dialog, "accessed"), fileTimeText(accessed));
    EXPECT_FALSE(dialog.findChild<QLabel*>("target"));
    EXPECT_FALSE(dialog.findChild<FolderSizeCounter*>());
    EXPECT_FALSE(dialog.findChild<QLabel*>("error"));
}

TEST_F(PropertiesDialogTest, OwnersWithoutANameShowTheirNumbers) {
    const QString file = path("foreign.txt");
    writeFile(file, 1);
    if (::chown(localPath(file).c_str(), 54321, 54322) != 0)
        GTEST_SKIP() << "only root gives files away";
    const PropertiesDialog dialog(file);
    EXPECT_EQ(field(dialog, "owner"), "54321");
    EXPECT_EQ(field(dialog, "group"), "54322");
}

TEST_F(PropertiesDialogTest, ALinkShowsItsTargetAndIsNotFollowed) {
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    writeFile(path("folder/inside.bin"), 5000);
    ASSERT_EQ(::symlink("folder", localPath(path("link")).c_str()), 0);
    ASSERT_EQ(::symlink("nowhere/else", localPath(path("dangling")).c_str()), 0);

    const PropertiesDialog link(path("link"));
    EXPECT_EQ(field(link, "target"), "folder");
    EXPECT_EQ(field(link, "size"), "6 bytes"); // the link's own, not the folder's
    EXPECT_FALSE(link.findChild<FolderSizeCounter*>());

    const PropertiesDialog dangling(path("dangling"));
    EXPECT_FALSE(dangling.findChild<QLabel*>("error"));
    EXPECT_EQ(field(dangling, "target"), "nowhere/else");
}

TEST_F(PropertiesDialogTest, NamesAreTheFileSystemsBytes) {
    // "café" in Windows-1252, which is no UTF-8; the folder name has a trailing slash.
    const QString named = fromLocalPath(localPath(folder()).string() + "/caf\xe9");
    ASSERT_EQ(::mkdir(localPath(named).c_str(), 0755), 0);
    {
        const PropertiesDialog dialog(named + '/');
        EXPECT_FALSE(dialog.findChild<QLabel*>("error"));
        EXPECT_EQ(field(dialog, "name"), QString::fromUtf8("caf\xc3\xa9"));
        EXPECT_TRUE(dialog.findChild<FolderSizeCounter*>());
    }
    // QTemporaryDir removes by Qt's decoding of the name, which names another folder.
    EXPECT_EQ(::rmdir(localPath(named).c_str()), 0);
}

TEST_F(PropertiesDialogTest, APathThatCannotBeLookedAtShowsWhy) {
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.txt", "No such file or directory"},
        {"notes.txt/inside", "Not a directory"},
    };
    writeFile(path("notes.txt"), 1);
    for (const auto& c : cases) {
        const PropertiesDialog dialog(path(c.name));
        EXPECT_TRUE(field(dialog, "error").endsWith(c.reason))
            << field(dialog, "error").toStdString();
        EXPECT_FALSE(dialog.findChild<QLabel*>("size")) << c.name;
        EXPECT_FALSE(dialog.findChild<QLabel*>("name")) << c.name;
    }
}

} // namespace
