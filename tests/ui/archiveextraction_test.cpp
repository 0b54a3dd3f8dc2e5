#include "tests/ui/mainwindowfixture.h"
#include "viewers/archive/archivelistingjob.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/archive/archiverow.h"
#include "viewers/archive/extractdialog.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTreeWidget>
#include <cstdlib>

namespace {

bool tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Extraction through the archive panel of the main window: files to pack in src/, the target
// out/; the extract dialog extracts all files (or the selected row) into out/, questions are
// answered by m_questionAnswer and passwords from m_passwords (cancelled when none is left).
class ArchiveExtractionTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (!tool("tar") || !tool("zip"))
            GTEST_SKIP() << "tar and zip make the archives";
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.question = [this](const QString& text) {
            m_questions << text;
            return m_questionAnswer;
        };
        dialogs.password = [this](const QString&, const QString&) -> std::optional<QString> {
            if (m_onPassword)
                m_onPassword();
            if (m_passwords.isEmpty())
                return std::nullopt;
            return m_passwords.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
        QDir(files()).mkpath("src/docs");
        QDir(files()).mkpath("out");
        writeFile("src/a.txt", "hello\n");
        writeFile("src/docs/readme.txt", "read me\n");
    }

    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile file(files() + '/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool run(const QString& command) {
        return std::system(("cd '" + files() + "/src' && " + command + " >/dev/null 2>&1")
                               .toLocal8Bit()
                               .constData()) == 0;
    }
    QString out() const { return files() + "/out"; }

    // Opens the archive; waits for its listing unless told not to.
    ArchivePanel& open(const QString& archive, bool waitForListing = true) {
        TForm1& form = m_form ? *m_form : start();
        form.OpenPath(archive);
        ArchivePanel& panel = *form.PanelZip;
        if (waitForListing) {
            EXPECT_TRUE(waitFor([&] { return !panel.isBusy(); }));
        }
        panel.runExtractDialog = [this](TfrmExtract& dialog) {
            dialog.setFolder(out());
            dialog.Edit1->setText(out());
            (m_selectedFiles ? dialog.RadioSelected : dialog.RadioAll)->setChecked(true);
            return true;
        };
        return panel;
    }
    // Runs Extract and waits for its end, which shows the target folder in the tree.
    void extract(ArchivePanel& panel) {
        QSignalSpy finished(&panel, &ArchivePanel::extractionFinished);
        panel.bextractClick();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
        EXPECT_EQ(finished.first().first().toString(), out());
        EXPECT_FALSE(panel.Panel3->isVisible());
        EXPECT_TRUE(waitFor([&] { return !panel.isBusy(); })); // a listing may still run
    }

    bool m_selectedFiles = false;
    bool m_questionAnswer = true;
    QStringList m_questions;
    QStringList m_passwords;
    std::function<void()> m_onPassword;
};

// Every entry that is not extracted has a message naming it and the reason, then the count
// closes them; the folder tree still moves to the target.
TEST_F(ArchiveExtractionTest, EveryFailedEntryHasAMessageThenTheCount) {
    ASSERT_TRUE(run("tar cf ../pack.tar a.txt docs/readme.txt && zip -0 -q ../flip.zip a.txt && "
                    "python3 -c \"import zipfile; z = zipfile.ZipFile('../slip.zip', 'w'); "
                    "z.writestr('../evil.txt', 'x'); z.writestr('ok.txt', 'fine'); z.close()\""));
    QFile flip(files() + "/flip.zip");
    ASSERT_TRUE(flip.open(QIODevice::ReadWrite));
    QByteArray bytes = flip.readAll();
    bytes[bytes.indexOf("hello")] = 'j';
    flip.seek(0);
    flip.write(bytes);
    flip.close();
    const struct {
        const char* archive;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        {"pack.tar", [this] { writeFile("out/docs", "my notes"); },
         "docs/readme.txt\nExtract failed\n\nCannot create the folder \"" + out() +
             "/docs\". Not a directory"},
        {"flip.zip", [] {}, "a.txt\nExtract failed\n\nOnEnd Event..."},
        {"slip.zip", [] {},
         "../evil.txt\nExtract failed\n\nRefused: the name leads outside the target folder."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        QDir(out()).removeRecursively();
        QDir(files()).mkpath("out");
        c.prepare();
        m_messages.clear();
        ArchivePanel& panel = open(files() + '/' + c.archive);
        extract(panel);
        EXPECT_EQ(m_messages, (QStringList{c.message, "1 files could not be extracted."}));
    }
    EXPECT_EQ(readBytes((out() + "/ok.txt").toStdString()), "fine");
    EXPECT_FALSE(QFile::exists(files() + "/evil.txt"));
}

// ARJ entries are decrypted by unar, which takes the password at its terminal prompt: asked
// like a zip's, and when cancelled the entry has its message.
TEST_F(ArchiveExtractionTest, ArjPasswordsAreAskedForAndACancelIsReported) {
    if (!tool("arj") || !tool("unar"))
        GTEST_SKIP() << "arj and unar are needed";
    ASSERT_TRUE(
        run("arj a -y -gsecret ../crypt.arj a.txt && arj a -y ../crypt.arj docs/readme.txt"));
    ArchivePanel& panel = open(files() + "/crypt.arj");
    m_passwords << "secret";
    extract(panel);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(readBytes((out() + "/a.txt").toStdString()), "hello\n");

    QDir(out()).removeRecursively();
    extract(panel);
    EXPECT_EQ(m_messages, (QStringList{"a.txt\nExtract failed\n\nNo password given.",
                                       "1 files could not be extracted."}));
    EXPECT_EQ(readBytes((out() + "/docs/readme.txt").toStdString()), "read me\n");
}

// Kinds that used to say "Extract not supported for this filetype".
TEST_F(ArchiveExtractionTest, CompressedTarsIsoAndSingleFilesExtract) {
    if (!tool("xz") || !tool("bzip2") || !tool("bsdtar"))
        GTEST_SKIP() << "xz, bzip2 and bsdtar make the archives";
    ASSERT_TRUE(run("tar cJf ../pack.tar.xz a.txt docs && bsdtar --format iso9660 -cf ../pack.iso "
                    "a.txt docs && cp docs/readme.txt .. && bzip2 ../readme.txt"));
    const struct {
        const char* archive;
        const char* file;
        const char* content;
    } cases[] = {{"pack.tar.xz", "docs/readme.txt", "read me\n"},
                 {"pack.iso", "docs/readme.txt", "read me\n"},
                 {"readme.txt.bz2", "readme.txt", "read me\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        QDir(out()).removeRecursively();
        QDir(files()).mkpath("out");
        ArchivePanel& panel = open(files() + '/' + c.archive);
        extract(panel);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
        EXPECT_EQ(readBytes((out() + '/' + c.file).toStdString()), c.content);
    }
}

// Extract right after another file was opened extracts the archive now shown, whose listing
// has not come back yet, and not by the kind of the one before.
TEST_F(ArchiveExtractionTest, ExtractUsesTheArchiveShownWhileItIsStillListed) {
    ASSERT_TRUE(run("zip -q -r ../pack.zip a.txt docs"));
    QByteArray ace("\x00\x00\x1f\x00\x00\x00\x00**ACE**", 14);
    makeFile("old.ace", ace + QByteArray(40, '\0'));
    open(files() + "/old.ace");
    ArchivePanel& panel = open(files() + "/pack.zip", false);
    extract(panel);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    EXPECT_EQ(readBytes((out() + "/docs/readme.txt").toStdString()), "read me\n");
}

// Selected files of a CAB: the warning; Yes cancels, and the target folder is shown all the
// same; No extracts the selected row.
TEST_F(ArchiveExtractionTest, CabWarningBeforeSelectedFiles) {
    if (!tool("gcab"))
        GTEST_SKIP() << "gcab makes the CAB";
    ASSERT_TRUE(run("gcab -c ../pack.cab a.txt docs/readme.txt"));
    ArchivePanel& panel = open(files() + "/pack.cab");
    m_selectedFiles = true;
    const auto rows = panel.ListView1->findItems("readme.txt", Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1);
    panel.ListView1->setCurrentItem(rows.first());

    m_questionAnswer = true;
    extract(panel);
    ASSERT_EQ(m_questions.size(), 1);
    EXPECT_TRUE(m_questions.first().startsWith("If extracting more than a single file..."));
    EXPECT_TRUE(m_questions.first().endsWith("documentation on TUnCAB.\nCancel operation?"));
    EXPECT_TRUE(QDir(out()).isEmpty());
    EXPECT_EQ(panel.ActiveExtractor, lumetra::ArchiveType::Cab);

    m_questionAnswer = false;
    extract(panel);
    EXPECT_EQ(m_questions.size(), 2);
    EXPECT_EQ(readBytes((out() + "/docs/readme.txt").toStdString()), "read me\n");
    EXPECT_FALSE(QFile::exists(out() + "/a.txt"));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
}

// Holds every thread of a pool until it goes out of scope.
class BusyPool {
public:
    explicit BusyPool(QThreadPool& pool) : m_pool(pool), m_threads(pool.maxThreadCount()) {
        for (int i = 0; i < m_threads; ++i)
            m_pool.start([this] {
                m_started.release();
                m_release.acquire();
            });
        EXPECT_TRUE(waitFor([this] { return m_started.available() == m_threads; }));
    }
    ~BusyPool() {
        m_release.release(m_threads);
        m_pool.waitForDone();
    }

private:
    QThreadPool& m_pool;
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_release;
};

// An extraction runs on threads of its own: not behind listings, nor behind the global pool's
// work (which Qt's own drawing shares).
TEST_F(ArchiveExtractionTest, ExtractionRunsOnThreadsOfItsOwn) {
    ASSERT_TRUE(run("zip -q -P secret ../locked.zip a.txt"));
    ArchivePanel& panel = open(files() + "/locked.zip");
    const BusyPool listings(ArchiveListingJob::pool());
    int extracting = -1;
    m_onPassword = [&] { extracting = ArchivePanel::extractionPool().activeThreadCount(); };
    m_passwords << "secret";
    extract(panel);
    EXPECT_EQ(extracting, 1);
    EXPECT_EQ(readBytes((out() + "/a.txt").toStdString()), "hello\n");
}

} // namespace
