// The "Search Files" dialog over the real main window: its defaults, searches by name, content
// and type filling "Found Files", the refusal when there is nowhere to look, and Stop.
#include "mainwindowfixture.h"
#include "tools/search/searchfilesdialog.h"
#include "widgets/filerowlist.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>

namespace {

class SearchFilesDialogTest : public MainWindowFixture {
protected:
    TfrmSearchFiles& openDialog(TForm1& form) {
        form.ToolButton6->click();
        TfrmSearchFiles* dialog = form.searchDialog();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return *dialog;
    }
    // Runs the search and waits until its total is shown.
    static void search(TfrmSearchFiles& dialog) {
        QSignalSpy finished(&dialog, &TfrmSearchFiles::searchFinished);
        dialog.Button1->click();
        ASSERT_TRUE(finished.wait(10000));
    }
    static QStringList foundNames(TForm1& form) {
        QStringList names;
        for (int row = 0; row < form.slist->itemCount(); ++row)
            names << QFileInfo(form.slist->caption(row)).fileName();
        names.sort();
        return names;
    }
    static void setKeywords(TfrmSearchFiles& dialog, const QStringList& keywords) {
        for (int i = 0; i < 5; ++i)
            dialog.sk[i]->setText(keywords.value(i));
    }
};

TEST_F(SearchFilesDialogTest, OpensOverTheTreesFolderWithItsDefaults) {
    makeFile("a.txt");
    TForm1& form = startIn(files());
    TfrmSearchFiles& dialog = openDialog(form);
    EXPECT_EQ(dialog.windowTitle(), "Search Files");
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.SearchPathEdit->text(), files());
    EXPECT_TRUE(dialog.cbSub->isChecked());
    EXPECT_TRUE(dialog.cbName->isChecked());
    EXPECT_FALSE(dialog.cbBody->isChecked());
    EXPECT_FALSE(dialog.cbCaseSensitive->isChecked());
    EXPECT_TRUE(dialog.andButton->isChecked());
    EXPECT_EQ(dialog.Button1->text(), "Search");
    EXPECT_TRUE(dialog.Button1->isDefault());

    m_chosenFolders << files() + "/sub";
    dialog.Button3Click();
    EXPECT_EQ(m_folderCaptions, QStringList{"Select Path to search"});
    EXPECT_EQ(dialog.SearchPathEdit->text(), files() + "/sub/");
    // The menu item and the main toolbar's button open the same dialog.
    dialog.close();
    form.Searchfiles1->trigger();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.SearchPathEdit->text(), files());
}

TEST_F(SearchFilesDialogTest, NamesContentsAndTypesFillFoundFiles) {
    makeFile("foobar.txt", QByteArray("nothing"));
    makeFile("foo.txt", QByteArray("the bar is \xC3\x89T\xC3\x89")); // UTF-8
    makeFile("readme.TXT", QByteArray("zero\0bar", 8));
    makeFile("noext", QByteArray("foo"));
    ASSERT_TRUE(QDir(files()).mkpath("sub"));
    makeFile("sub/deep foo bar.htm", QByteArray("x"));
    TForm1& form = startIn(files());
    TfrmSearchFiles& dialog = openDialog(form);
    form.PageControl1->setCurrentIndex(0);

    setKeywords(dialog, {"foo", " bar "});
    search(dialog);
    EXPECT_EQ(form.PageControl1->currentIndex(), 1); // "Found Files" in front
    EXPECT_EQ(foundNames(form), (QStringList{"deep foo bar.htm", "foobar.txt"}));
    EXPECT_EQ(dialog.Label1->text(), "Searching...End.");
    EXPECT_EQ(dialog.Label3->text(), "Total 2 files found.");
    EXPECT_EQ(dialog.Button1->text(), "Search");
    // A row tells size, type and time like the other lists.
    const QTreeWidgetItem* row = form.slist->topLevelItem(0);
    EXPECT_FALSE(row->text(2).isEmpty());
    EXPECT_FALSE(row->text(3).isEmpty());

    dialog.orButton->setChecked(true);
    dialog.cbSub->setChecked(false);
    search(dialog);
    EXPECT_EQ(foundNames(form), (QStringList{"foo.txt", "foobar.txt"})); // names only

    // Contents, accented letters folded too; a keyword across a zero byte is not there.
    dialog.cbName->setChecked(false);
    dialog.cbBody->setChecked(true);
    dialog.andButton->setChecked(true);
    setKeywords(dialog, {"bar", "\u00e9t\u00e9"});
    search(dialog);
    EXPECT_EQ(foundNames(form), QStringList{"foo.txt"});
    setKeywords(dialog, {"zerobar"});
    search(dialog);
    EXPECT_TRUE(foundNames(form).isEmpty());
    EXPECT_EQ(dialog.Label3->text(), "Total 0 files found.");

    // Types: lower-cased, without their dot; every file of the type when there is no keyword.
    setKeywords(dialog, {});
    dialog.ft[0]->setText("TXT");
    dialog.ft[1]->setText(".htm");
    search(dialog);
    EXPECT_EQ(foundNames(form), (QStringList{"foo.txt", "foobar.txt", "readme.TXT"}));
}

TEST_F(SearchFilesDialogTest, KeywordsWithNowhereToLookAreRefused) {
    makeFile("a.txt");
    TForm1& form = startIn(files());
    TfrmSearchFiles& dialog = openDialog(form);
    dialog.cbName->setChecked(false);
    dialog.sk[0]->setText("a");
    dialog.Button1->click();
    EXPECT_EQ(m_messages,
              QStringList{"\"Find in file name\" and \"Find in file body\" must be at least one "
                          "checked!"});
    EXPECT_EQ(dialog.Button1->text(), "Search");
    EXPECT_FALSE(dialog.searching());
    // With no keyword at all every file is listed even so.
    dialog.sk[0]->clear();
    search(dialog);
    EXPECT_EQ(foundNames(form), QStringList{"a.txt"});
}

TEST_F(SearchFilesDialogTest, StopKeepsTheRowsFoundSoFarAndTheirTotal) {
    makeFile("match.txt");
    // A body scan of 64 GB of zeros takes far longer than any test waits.
    makeFile("zzz.bin", qint64(64) << 30);
    TForm1& form = startIn(files());
    TfrmSearchFiles& dialog = openDialog(form);
    dialog.cbBody->setChecked(true);
    dialog.orButton->setChecked(true);
    dialog.sk[0]->setText("match");
    QSignalSpy finished(&dialog, &TfrmSearchFiles::searchFinished);
    dialog.Button1->click();
    EXPECT_EQ(dialog.Button1->text(), "Stop");
    EXPECT_EQ(dialog.Label1->text(), "Searching...");
    ASSERT_TRUE(waitFor([&] { return form.slist->itemCount() == 1; }));
    dialog.Button1->click();
    EXPECT_EQ(dialog.Button1->text(), "Search");
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(foundNames(form), QStringList{"match.txt"});
    EXPECT_EQ(dialog.Label1->text(), "Searching...End.");
    EXPECT_EQ(dialog.Label3->text(), "Total 1 files found.");

    // Closing the dialog stops a search as well.
    dialog.Button1->click();
    ASSERT_TRUE(waitFor([&] { return dialog.searching(); }));
    dialog.Button4->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(finished.wait(10000));
}

} // namespace
