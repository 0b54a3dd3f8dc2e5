#include "app/statuspanels.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/archive/archiverow.h"
#include "viewers/archive/extractdialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <cstdlib>

namespace {

bool tool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The main window over a folder of archives made by Debian's tools; the extract dialog is
// answered by m_extractTo / m_allFiles, the overwrite question by m_overwriteAnswers.
class ArchivePanelTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        if (!tool("zip"))
            GTEST_SKIP() << "zip makes the archives";
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.question = [this](const QString& text) {
            m_questions << text;
            return m_questionAnswer;
        };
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
        writeFile("src/a.txt", QByteArray(5000, 'a'));
        writeFile("src/z.txt", "last\n");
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
        panel.askOverwrite = [this](const QString& file, bool& dontAskAgain) {
            m_overwriteQuestions << file;
            dontAskAgain = m_dontAskAgain;
            return m_overwriteAnswer;
        };
        return panel;
    }
    void extract(ArchivePanel& panel) {
        panel.bextractClick();
        ASSERT_TRUE(waitFor([&] { return !panel.isBusy(); }));
    }
    QStringList column(ArchivePanel& panel, int index) {
        QStringList cells;
        for (int row = 0; row < panel.ListView1->topLevelItemCount(); ++row)
            cells << panel.ListView1->topLevelItem(row)->text(index);
        return cells;
    }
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
    QStringList m_overwriteQuestions;
    QStringList m_passwords;
    int m_passwordQuestions = 0;
};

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
    m_confirm = false;
    extract(panel);
    EXPECT_TRUE(m_overwriteQuestions.isEmpty());
    EXPECT_EQ(readBytes((files() + "/out/z.txt").toStdString()), "last\n");
}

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

TEST_F(ArchivePanelTest, EntriesThatClimbOutOfTheTargetAreRefused) {
    ASSERT_TRUE(run("python3 -c \"import zipfile; z = zipfile.ZipFile('../slip.zip', 'w'); "
                    "z.writestr('../evil.txt', 'x'); z.writestr('ok.txt', 'fine'); z.close()\""));
    ArchivePanel& panel = show(files() + "/slip.zip");
    extract(panel);
    EXPECT_FALSE(QFile::exists(files() + "/evil.txt"));
    EXPECT_TRUE(QFile::exists(files() + "/out/ok.txt"));
    ASSERT_FALSE(m_messages.isEmpty());
    EXPECT_TRUE(m_messages.last().contains("evil.txt"));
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

} // namespace
