/*
 * Tests of the archive panel driven through the main window: each test packs the files made in
 * src/ with command-line tools, opens the result with OpenPath and waits until the panel is no
 * longer busy. The fixture routes every message, question and password request through UserDialogs
 * handlers that record what was asked and answer from member fields. show() also replaces the
 * panel's extract dialog and overwrite question with lambdas that read those fields when called,
 * so a test sets the fields before calling extract(). Further tests cover row comparison by date,
 * failure messages shown in place of a listing, cancelling listings that are no longer shown, and
 * decoding UU files on a listing thread.
 */
#include "app/statuspanels.h"
#include "core/archive/archiveentry.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/archive/archivelistingjob.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/archive/archiverow.h"
#include "viewers/archive/extractdialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTreeWidget>
#include <cstdlib>

namespace {

// Asks the shell's `command -v` whether the program is on PATH, with all output discarded; only
// exit status 0 counts as found, and tests skip themselves when a tool they pack with is missing.
bool tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The main window over a folder of archives made by Debian's tools; the extract dialog is
// answered by m_extractTo / m_allFiles, the overwrite question by m_overwriteAnswers.
class ArchivePanelTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // A skip here ends SetUp early, so the dialog handlers and the source files are never set
        // up for that test.
        if (!tool("zip"))
            GTEST_SKIP() << "zip makes the archives";
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        // m_onQuestion runs before the answer is returned, so a test can act at the very moment a
        // question is shown, as the UU test does to occupy the listing threads.
        dialogs.question = [this](const QString& text) {
            m_questions << text;
            if (m_onQuestion)
                m_onQuestion();
            return m_questionAnswer;
        };
        // Every request is counted, even a cancelled one; queued passwords are handed out in
        // order, and an empty queue answers with nullopt, which the panel treats as a cancel.
        dialogs.password = [this](const QString&, const QString&) -> std::optional<QString> {
            ++m_passwordQuestions;
            if (m_passwords.isEmpty())
                return std::nullopt;
            return m_passwords.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
        QDir(files()).mkpath("src/docs");
        QDir(files()).mkpath("out");
        writeFile("src/docs/readme.txt", "read me\n");
        // 5000 identical bytes deflate well, so the zip's packed size for a.txt comes out below
        // its unpacked size, which the column test relies on.
        writeFile("src/a.txt", QByteArray(5000, 'a'));
        writeFile("src/z.txt", "last\n");
    }

    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile file(files() + '/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The command runs inside src/, so archives named ../name.ext land directly in files(); the
    // path is single-quoted for the shell, and only exit status 0 counts as success.
    bool run(const QString& command) {
        return std::system(("cd '" + files() + "/src' && " + command + " >/dev/null 2>&1")
                               .toLocal8Bit()
                               .constData()) == 0;
    }

    // Reuses the window when one is already started and otherwise starts one; the lambdas capture
    // this, so they read the member fields at the moment the panel calls them, not when show()
    // ran.
    ArchivePanel& show(const QString& archive) {
        TForm1& form = m_form ? *m_form : start();
        form.OpenPath(archive);
        ArchivePanel& panel = *form.PanelZip;
        EXPECT_TRUE(waitFor([&] { return !panel.isBusy(); }));
        panel.runExtractDialog = [this](TfrmExtract& dialog) {
            dialog.setFolder(m_extractTo);
            dialog.Edit1->setText(m_extractTo);
            (m_allFiles ? dialog.RadioAll : dialog.RadioSelected)->setChecked(true);
            dialog.CheckBox1->setChecked(m_restoreFolders);
            dialog.CheckBox2->setChecked(m_confirm);
            return true;
        };
        // dontAskAgain is an out-parameter: setting it true tells the panel to reuse this answer
        // for the remaining files, which is why a test can expect the question to be asked only
        // once.
        panel.askOverwrite = [this](const QString& file, bool& dontAskAgain) {
            m_overwriteQuestions << file;
            dontAskAgain = m_dontAskAgain;
            return m_overwriteAnswer;
        };
        return panel;
    }
    // Completion is judged only by the panel no longer being busy, so any messages raised during
    // the extraction are already recorded when this returns.
    void extract(ArchivePanel& panel) {
        panel.bextractClick();
        ASSERT_TRUE(waitFor([&] { return !panel.isBusy(); }));
    }
    // Reads the cells in displayed order, so after a column click the list shows the sort order
    // exactly as a user would see it.
    QStringList column(ArchivePanel& panel, int index) {
        QStringList cells;
        for (int row = 0; row < panel.ListView1->topLevelItemCount(); ++row)
            cells << panel.ListView1->topLevelItem(row)->text(index);
        return cells;
    }
    // Matches the whole cell text of column 0 and returns the first hit, or nullptr when no row
    // has that name.
    QTreeWidgetItem* rowNamed(ArchivePanel& panel, const QString& name) {
        const auto found = panel.ListView1->findItems(name, Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.first();
    }

    QString m_extractTo = files() + "/out";
    bool m_allFiles = true;
    bool m_restoreFolders = true;
    bool m_confirm = true;
    bool m_questionAnswer = true;
    bool m_dontAskAgain = false;
    lumetra::OverwriteAnswer m_overwriteAnswer = lumetra::OverwriteAnswer::Yes;
    QStringList m_questions;
    std::function<void()> m_onQuestion;
    QStringList m_overwriteQuestions;
    QStringList m_passwords;
    int m_passwordQuestions = 0;
};

// readme.txt holds "read me\n", 8 bytes, hence the "8" in the unpacked column; the CRC cell is
// expected to be eight characters wide, and status bar panel 0 shows the opened archive's path.
TEST_F(ArchivePanelTest, AZipListsItsEntriesInThirteenColumns) {
    ASSERT_TRUE(run("zip -r ../pack.zip docs a.txt z.txt"));
    ArchivePanel& panel = show(files() + "/pack.zip");
    EXPECT_EQ(m_form->pcontent->currentWidget(), &panel);
    EXPECT_EQ(panel.ListView1->columnCount(), 13);
    QTreeWidgetItem* readme = rowNamed(panel, "readme.txt");
    ASSERT_NE(readme, nullptr);
    EXPECT_EQ(readme->text(ArchiveRow::Folder), "docs/");
    EXPECT_EQ(readme->text(ArchiveRow::Unpacked), "8");
    EXPECT_EQ(readme->text(ArchiveRow::Encrypted), "No");
    EXPECT_EQ(readme->text(ArchiveRow::Crc).size(), 8);
    QTreeWidgetItem* big = rowNamed(panel, "a.txt");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->text(ArchiveRow::Unpacked), "5000");
    EXPECT_LT(big->text(ArchiveRow::Packed).toInt(), 5000);
    EXPECT_TRUE(big->text(ArchiveRow::Ratio).endsWith('%'));
    EXPECT_FALSE(big->text(ArchiveRow::Method).isEmpty());
    EXPECT_EQ(m_form->StatusBar1->panelText(0), files() + "/pack.zip");
}

// The first click on a column sorts it ascending, comparing names without regard to case; a second
// click on the same column reverses the order.
TEST_F(ArchivePanelTest, ColumnsSortAscendingThenDescending) {
    ASSERT_TRUE(run("zip -r ../pack.zip a.txt z.txt docs"));
    ArchivePanel& panel = show(files() + "/pack.zip");
    panel.ListView1ColumnClick(ArchiveRow::Filename);
    EXPECT_TRUE(panel.ArchiveSortAscending);
    QStringList names = column(panel, ArchiveRow::Filename);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);

    panel.ListView1ColumnClick(ArchiveRow::Packed);
    // Entries with an empty packed cell, such as the docs/ folder entry, are left out, so the sort
    // check covers only entries that have a size.
    const auto packed = [&] {
        QList<qint64> sizes;
        for (const QString& cell : column(panel, ArchiveRow::Packed))
            if (!cell.isEmpty())
                sizes << cell.toLongLong();
        return sizes;
    };
    const QList<qint64> ascending = packed();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    panel.ListView1ColumnClick(ArchiveRow::Packed);
    EXPECT_FALSE(panel.ArchiveSortAscending);
    const QList<qint64> descending = packed();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
}

// With folders restored, the selected readme.txt lands under out/docs/ and nothing else is
// written; the second pass takes whichever row is displayed last and expects it at out/ plus its
// folder cell plus its name.
TEST_F(ArchivePanelTest, SelectedFilesExtractsTheSelectedRowByItsFolderAndName) {
    ASSERT_TRUE(run("zip -r ../pack.zip a.txt docs z.txt"));
    ArchivePanel& panel = show(files() + "/pack.zip");
    m_allFiles = false;
    panel.ListView1->setCurrentItem(rowNamed(panel, "readme.txt"));
    extract(panel);
    EXPECT_EQ(readBytes((files() + "/out/docs/readme.txt").toStdString()), "read me\n");
    EXPECT_FALSE(QFile::exists(files() + "/out/a.txt"));

    const int last = panel.ListView1->topLevelItemCount() - 1;
    panel.ListView1->setCurrentItem(panel.ListView1->topLevelItem(last));
    const QString lastName = panel.ListView1->topLevelItem(last)->text(ArchiveRow::Filename);
    extract(panel);
    EXPECT_TRUE(QFile::exists(files() + "/out/" +
                              panel.ListView1->topLevelItem(last)->text(ArchiveRow::Folder) +
                              lastName));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

// Both a.txt and z.txt already exist in out/ with the content "mine", so the overwrite question
// can come up for either of them.
TEST_F(ArchivePanelTest, ExistingFilesAreOverwrittenSkippedOrAskedAbout) {
    ASSERT_TRUE(run("zip -r ../pack.zip a.txt z.txt docs"));
    ArchivePanel& panel = show(files() + "/pack.zip");
    for (const char* name : {"a.txt", "z.txt"})
        writeFile(QString("out/") + name, "mine");

    // No, and don't ask again: every existing file is kept, the question asked once.
    m_overwriteAnswer = lumetra::OverwriteAnswer::No;
    m_dontAskAgain = true;
    extract(panel);
    EXPECT_EQ(m_overwriteQuestions.size(), 1);
    EXPECT_EQ(readBytes((files() + "/out/a.txt").toStdString()), "mine");
    EXPECT_EQ(readBytes((files() + "/out/z.txt").toStdString()), "mine");

    // Confirmation off: overwritten without a question.
    m_overwriteQuestions.clear();
    // m_dontAskAgain is still true from the first pass, but with confirmation off the question is
    // never put, and z.txt gets the archive's "last\n" back.
    m_confirm = false;
    extract(panel);
    EXPECT_TRUE(m_overwriteQuestions.isEmpty());
    EXPECT_EQ(readBytes((files() + "/out/z.txt").toStdString()), "last\n");
}

// The first queued answer, "wrong", fails, so the panel asks again and the second one, "secret",
// works; that makes two requests in all.
TEST_F(ArchivePanelTest, AWrongPasswordIsAskedAgain) {
    ASSERT_TRUE(run("zip -P secret ../locked.zip z.txt"));
    ArchivePanel& panel = show(files() + "/locked.zip");
    EXPECT_EQ(rowNamed(panel, "z.txt")->text(ArchiveRow::Encrypted), "Yes");
    m_passwords << "wrong"
                << "secret";
    extract(panel);
    EXPECT_EQ(m_passwordQuestions, 2);
    EXPECT_EQ(readBytes((files() + "/out/z.txt").toStdString()), "last\n");
}

// ../evil.txt would resolve to files()/evil.txt, one level above out/; it must not appear, while
// ok.txt from the same archive is still extracted and the first message names the refused entry.
TEST_F(ArchivePanelTest, EntriesThatClimbOutOfTheTargetAreRefused) {
    ASSERT_TRUE(run("python3 -c \"import zipfile; z = zipfile.ZipFile('../slip.zip', 'w'); "
                    "z.writestr('../evil.txt', 'x'); z.writestr('ok.txt', 'fine'); z.close()\""));
    ArchivePanel& panel = show(files() + "/slip.zip");
    extract(panel);
    EXPECT_FALSE(QFile::exists(files() + "/evil.txt"));
    EXPECT_TRUE(QFile::exists(files() + "/out/ok.txt"));
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.first().contains("evil.txt"));
}

TEST_F(ArchivePanelTest, AnAceArchiveCannotBeExtracted) {
    // An ACE header: the block's CRC and size, then "**ACE**" at offset 7.
    QByteArray ace("\x00\x00\x1f\x00\x00\x00\x00**ACE**", 14);
    ace.append(QByteArray(40, '\0'));
    const QString file = makeFile("old.ace", ace);
    ArchivePanel& panel = show(file);
    extract(panel);
    EXPECT_EQ(m_messages, QStringList{"Extract not supported for this filetype"});
}

// The default question answer, true, accepts decoding; the list keeps the pack.zip row and adds
// the decoded archive's two entries below it, three rows in all, so the wait also checks the row
// count and prints the rows, questions and messages if it times out.
TEST_F(ArchivePanelTest, AUuEncodedArchiveIsDecodedAndListedBelow) {
    if (!tool("uuencode"))
        GTEST_SKIP() << "uuencode makes the file";
    ASSERT_TRUE(run("zip -r ../pack.zip a.txt z.txt && cd .. && (uuencode pack.zip pack.zip > "
                    "pack.uue)"));
    ArchivePanel& panel = show(files() + "/pack.uue");
    ASSERT_TRUE(waitFor([&] {
        return !panel.isBusy() && panel.ListView1->topLevelItemCount() == 3;
    })) << column(panel, ArchiveRow::Filename).join(',').toStdString()
        << " | " << m_questions.join(',').toStdString() << " | "
        << m_messages.join(',').toStdString();
    EXPECT_EQ(m_questions, QStringList{"Decode archive to a temp folder and open it?"});
    EXPECT_EQ(column(panel, ArchiveRow::Filename), (QStringList{"pack.zip", "a.txt", "z.txt"}));
}

// PATH for the scope of a test; listings look their programs up when they run them.
class ScopedPath {
public:
    // PATH is saved and replaced for the lifetime of the object; the destructor restores it even
    // when an assertion leaves the test early.
    explicit ScopedPath(const QByteArray& path) : m_previous(qgetenv("PATH")) {
        qputenv("PATH", path);
    }
    ~ScopedPath() { qputenv("PATH", m_previous); }

private:
    QByteArray m_previous;
};

// ACE is listed by lsar alone; this is enough of a header to be taken for one.
QByteArray aceBytes() {
    QByteArray ace("\x00\x00\x1f\x00\x00\x00\x00**ACE**", 14);
    return ace + QByteArray(40, '\0');
}

// Two-digit years in the cells put 1999 after 2005; rows sort by the entries' times.
TEST(ArchiveRowDates, SortByTimeAcross2000) {
    // An empty string leaves entry.modified unset, which the last case uses: a row without a time
    // compares equal to a row with one, in either order.
    const auto row = [](const char* time) {
        lumetra::ArchiveEntry entry;
        entry.name = time;
        if (*time)
            entry.modified = QDateTime::fromString(time, Qt::ISODate).toSecsSinceEpoch();
        return ArchiveRow(entry, {});
    };
    const struct {
        const char* first;
        const char* second;
        int order;
    } cases[] = {{"1999-12-31T23:59:00", "2000-01-01T00:01:00", -1},
                 {"2005-06-01T12:00:00", "1999-06-01T12:00:00", 1},
                 {"2000-01-01T08:00:00", "2005-01-01T08:00:00", -1},
                 {"2000-01-01T08:00:00", "2000-01-01T09:00:00", -1},
                 {"2005-06-01T12:00:00", "2005-06-01T12:00:00", 0},
                 {"", "1999-06-01T12:00:00", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        // Each pair is checked in both orders, and the second result must be the negation of the
        // first, so the comparison stays antisymmetric.
        EXPECT_EQ(CompareArchiveRows(row(c.first), row(c.second), ArchiveRow::DateTime), c.order);
        EXPECT_EQ(CompareArchiveRows(row(c.second), row(c.first), ArchiveRow::DateTime), -c.order);
    }
}

TEST_F(ArchivePanelTest, TheDateColumnSortsAcross2000) {
    // touch sets the modification times that zip stores: z.txt 1999, readme.txt 2000, a.txt 2005;
    // ascending by date therefore gives z, readme, a, and a second click reverses it.
    ASSERT_TRUE(run("touch -d '2005-06-01 12:00' a.txt && touch -d '1999-12-31 23:00' z.txt && "
                    "touch -d '2000-01-01 01:00' docs/readme.txt && "
                    "zip ../dates.zip a.txt z.txt docs/readme.txt"));
    ArchivePanel& panel = show(files() + "/dates.zip");
    panel.ListView1ColumnClick(ArchiveRow::DateTime);
    EXPECT_EQ(column(panel, ArchiveRow::Filename), (QStringList{"z.txt", "readme.txt", "a.txt"}));
    panel.ListView1ColumnClick(ArchiveRow::DateTime);
    EXPECT_EQ(column(panel, ArchiveRow::Filename), (QStringList{"a.txt", "readme.txt", "z.txt"}));
}

// Instead of an empty list: why there is nothing, or why the list stops early.
TEST_F(ArchivePanelTest, ListingFailuresAreShownOnThePanel) {
    if (!tool("7z") || !tool("tar"))
        GTEST_SKIP() << "7z and tar make the archives";
    // cut.tar stops at 5000 bytes, after a.txt's 512-byte header but inside its 5000 bytes of
    // data, so one entry is read before the damage is found; cut.7z keeps only 150 bytes, and
    // hidden.7z encrypts its entry names, so neither lists any row.
    ASSERT_TRUE(run("7z a -psecret -mhe=on ../hidden.7z a.txt && 7z a ../pack.7z a.txt docs && "
                    "head -c 150 ../pack.7z > ../cut.7z && "
                    "tar cf ../pack.tar a.txt z.txt && head -c 5000 ../pack.tar > ../cut.tar && "
                    "zip ../good.zip z.txt"));
    const QString ace = makeFile("old.ace", aceBytes());
    QTemporaryDir emptyBin;
    const struct {
        QString file;
        QString message; // the start of it
        int rows;
        bool withoutPrograms;
    } cases[] = {
        {files() + "/hidden.7z", lumetra::EncryptedNamesMessage, 0, false},
        {files() + "/cut.7z", "The archive is damaged", 0, false},
        {files() + "/cut.tar", "The archive is damaged (Truncated input file", 1, false},
        {ace, "Listing this archive needs lsar (Debian package unar).", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Only the ACE case runs with PATH set to an empty folder, so lsar cannot be found; the
        // optional is destroyed at the end of each iteration, which restores PATH before the next
        // case.
        std::optional<ScopedPath> path;
        if (c.withoutPrograms)
            path.emplace(emptyBin.path().toLocal8Bit());
        ArchivePanel& panel = show(c.file);
        EXPECT_EQ(panel.ListView1->topLevelItemCount(), c.rows);
        EXPECT_TRUE(panel.listingMessage().startsWith(c.message))
            << panel.listingMessage().toStdString();
        // The trailing note about entries read before the failure is expected exactly when some
        // rows were listed, which here is only cut.tar's case.
        EXPECT_EQ(panel.listingMessage().endsWith("The entries read before it are listed."),
                  c.rows > 0);
        // The next archive shows without the message.
        show(files() + "/good.zip");
        EXPECT_TRUE(panel.listingMessage().isEmpty());
        EXPECT_EQ(panel.ListView1->topLevelItemCount(), 1);
    }
}

// A listing that would take a minute (a listing program that sleeps) is stopped as soon as
// another file is shown, and when the window closes: the listing threads become free.
TEST_F(ArchivePanelTest, AListingNoLongerShownIsCancelled) {
    // The fake lsar only sleeps; with PATH set to this folder alone, it is the only lsar the ACE
    // listing can find, so that listing keeps a pool thread busy until it is stopped.
    QTemporaryDir bin;
    QFile lsar(bin.filePath("lsar"));
    ASSERT_TRUE(lsar.open(QIODevice::WriteOnly));
    lsar.write("#!/bin/sh\nexec /bin/sleep 60\n");
    lsar.close();
    lsar.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(run("zip ../pack.zip z.txt"));
    const QString ace = makeFile("slow.ace", aceBytes());
    ScopedPath path(bin.path().toLocal8Bit());
    QThreadPool& pool = ArchiveListingJob::pool();

    // The first round replaces the slow listing by opening pack.zip in the same window; the second
    // destroys the window through m_form.reset() while the listing is still running.
    for (const bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "another file shown");
        TForm1& shown = start();
        shown.OpenPath(ace);
        ASSERT_TRUE(shown.PanelZip->isBusy());
        ASSERT_GT(pool.activeThreadCount(), 0);
        if (closeWindow) {
            m_form.reset();
        } else {
            shown.OpenPath(files() + "/pack.zip");
            EXPECT_TRUE(
                waitFor([&] { return shown.PanelZip->ListView1->topLevelItemCount() == 1; }));
        }
        // The listing pool must go idle again, which happens only if the job running the sleeping
        // program is ended rather than left to wait out the sleep.
        EXPECT_TRUE(waitFor([&] { return pool.activeThreadCount() == 0; }));
    }
}

// A UU file whose begin line comes after a long mail header is recognised, and its archive is
// decoded on a listing thread: with those threads held, the window goes on and waits for it.
TEST_F(ArchivePanelTest, AUuArchiveAfterALongMailHeaderIsDecodedOffTheWindowThread) {
    if (!tool("uuencode"))
        GTEST_SKIP() << "uuencode makes the file";
    // About 200000 bytes of header lines come before uuencode's begin line, so the UU content is
    // found well past the start of the file.
    ASSERT_TRUE(run("zip -r ../pack.zip a.txt z.txt && cd .. && ((yes 'X-Header: mail text' | "
                    "head -c 200000; echo; uuencode pack.zip pack.zip) > mail.uue)"));
    QThreadPool& pool = ArchiveListingJob::pool();
    QSemaphore hold;
    const int threads = pool.maxThreadCount();
    // Releases the held threads on every way out of the test, including an early return from a
    // failed assertion; setting threads to 0 after the manual release makes the destructor release
    // nothing more.
    struct Release {
        QSemaphore& hold;
        int threads;
        ~Release() { hold.release(threads); }
    } release{hold, threads};
    // When the decode question is asked, every listing thread gets a job that blocks on hold, so
    // the decode, which needs one of those threads, cannot start until hold is released.
    m_onQuestion = [&] {
        for (int i = 0; i < threads; ++i)
            pool.start([&hold] { hold.acquire(); });
    };
    TForm1& form = start();
    form.OpenPath(files() + "/mail.uue");
    ArchivePanel& panel = *form.PanelZip;
    ASSERT_TRUE(waitFor([&] { return !m_questions.isEmpty(); }))
        << column(panel, ArchiveRow::Filename).join(',').toStdString() << " | "
        << panel.listingMessage().toStdString() << " | " << m_messages.join(',').toStdString();
    EXPECT_EQ(m_questions, QStringList{"Decode archive to a temp folder and open it?"});
    // While the decode waits, the window still responds: the panel reports busy, Panel3 is
    // showing, and only the pack.zip row is listed so far.
    EXPECT_TRUE(panel.isBusy());
    EXPECT_FALSE(panel.Panel3->isHidden());
    EXPECT_EQ(column(panel, ArchiveRow::Filename), QStringList{"pack.zip"});
    hold.release(threads);
    release.threads = 0;
    ASSERT_TRUE(
        waitFor([&] { return !panel.isBusy() && panel.ListView1->topLevelItemCount() == 3; }));
    EXPECT_EQ(column(panel, ArchiveRow::Filename), (QStringList{"pack.zip", "a.txt", "z.txt"}));
    EXPECT_TRUE(panel.Panel3->isHidden());
}

} // namespace
