#include "viewers/archive/extractdialog.h"
#include "viewers/archive/overwritedialog.h"
#include "widgets/userdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

// How far the window's centre is from the screen's: at most a pixel or so when centred.
int offCentre(const QWidget& window) {
    const QPoint difference =
        window.frameGeometry().center() - window.screen()->availableGeometry().center();
    return difference.manhattanLength();
}

// A small window in the screen's corner: dialogs would open over it unless they centre
// themselves on the screen.
class CornerWindow : public QWidget {
public:
    CornerWindow() {
        setGeometry(QRect(screen()->availableGeometry().topLeft(), QSize(120, 90)));
        show();
    }
};

// The extract dialog over a temporary folder holding "sub" (with c.txt), a.txt and b.txt;
// messages are recorded and the text prompt answers from m_answers (cancelled when empty).
class TfrmExtractTest : public testing::Test {
protected:
    struct TextRequest {
        QString caption;
        QString prompt;
        QString proposal;
    };

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("sub"));
        for (const char* name : {"b.txt", "a.txt", "sub/c.txt"}) {
            QFile file(path(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.text = [this](const QString& caption, const QString& prompt,
                              const QString& proposal) {
            m_textRequests.push_back({caption, prompt, proposal});
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
        m_dialog.setFolder(m_dir.path());
    }
    void TearDown() override { UserDialogs::setHandlers({}); }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                      QDir::Name);
    }
    QString treeFolder() {
        const auto* model = qobject_cast<QFileSystemModel*>(m_dialog.DirectoryListBox1->model());
        return model->filePath(m_dialog.DirectoryListBox1->currentIndex());
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
    QStringList m_answers;
    std::vector<TextRequest> m_textRequests;
    TfrmExtract m_dialog;
};

TEST_F(TfrmExtractTest, FolderTreeDrivesTheTargetAndTheFileList) {
    EXPECT_EQ(m_dialog.folder(), m_dir.path());
    EXPECT_EQ(treeFolder(), m_dir.path());
    EXPECT_EQ(m_dialog.Edit1->text(), m_dir.path());
    // Files only, in name order, shown but not pickable.
    EXPECT_EQ(itemTexts(m_dialog.FileListBox1), QStringList({"a.txt", "b.txt"}));
    for (int row = 0; row < m_dialog.FileListBox1->count(); ++row)
        EXPECT_FALSE(m_dialog.FileListBox1->item(row)->flags() & Qt::ItemIsEnabled);
    // The branches above the folder are open so that it can be seen.
    for (QModelIndex up = m_dialog.DirectoryListBox1->currentIndex().parent(); up.isValid();
         up = up.parent())
        EXPECT_TRUE(m_dialog.DirectoryListBox1->isExpanded(up));

    // A click in the tree moves the target like setFolder does.
    const auto* model = qobject_cast<QFileSystemModel*>(m_dialog.DirectoryListBox1->model());
    m_dialog.DirectoryListBox1->setCurrentIndex(model->index(path("sub")));
    EXPECT_EQ(m_dialog.folder(), path("sub"));
    EXPECT_EQ(m_dialog.Edit1->text(), path("sub"));
    EXPECT_EQ(itemTexts(m_dialog.FileListBox1), QStringList({"c.txt"}));

    // Another spelling of a folder lands on the folder; what is no folder changes nothing.
    m_dialog.setFolder(path("sub/../sub/"));
    EXPECT_EQ(m_dialog.folder(), path("sub"));
    for (const QString& bad : {path("missing"), path("a.txt")}) {
        m_dialog.setFolder(bad);
        EXPECT_EQ(m_dialog.folder(), path("sub"));
        EXPECT_EQ(treeFolder(), path("sub"));
    }

    // Setting the folder shown again reads its files again.
    QFile added(path("sub/d.txt"));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    m_dialog.setFolder(path("sub"));
    EXPECT_EQ(itemTexts(m_dialog.FileListBox1), QStringList({"c.txt", "d.txt"}));
}

TEST_F(TfrmExtractTest, VolumeBoxStartsWithRootThenHomeAndMovesTheTree) {
    QComboBox* volumes = m_dialog.DriveComboBox1;
    ASSERT_GE(volumes->count(), 1);
    EXPECT_EQ(volumes->itemData(0).toString(), QDir::rootPath());
    if (QDir::homePath() != QDir::rootPath()) {
        EXPECT_EQ(volumes->itemData(1).toString(), QDir::homePath());
    }
    QStringList roots;
    for (int i = 0; i < volumes->count(); ++i)
        roots << volumes->itemData(i).toString();
    EXPECT_EQ(roots.removeDuplicates(), 0) << roots.join(' ').toStdString();

    emit volumes->activated(0);
    EXPECT_EQ(m_dialog.folder(), QDir::rootPath());
    EXPECT_EQ(treeFolder(), QDir::rootPath());
    EXPECT_EQ(m_dialog.Edit1->text(), QDir::rootPath());
    if (volumes->count() > 1) {
        emit volumes->activated(1);
        EXPECT_EQ(m_dialog.folder(), volumes->itemData(1).toString());
    }
}

TEST_F(TfrmExtractTest, EveryShowPicksFilesBySelectionAndSelectsTheFolder) {
    // As created.
    EXPECT_EQ(m_dialog.windowTitle(), "Extract");
    EXPECT_TRUE(m_dialog.restoreFolders());
    EXPECT_TRUE(m_dialog.confirmOverwrites());
    EXPECT_EQ(m_dialog.ComboBox1->currentText(), "FileDate");
    EXPECT_EQ(m_dialog.dateAttribute(), 0);
    EXPECT_TRUE(m_dialog.BitBtn1->isDefault());

    m_dialog.setHasSelection(false);
    m_dialog.show();
    EXPECT_TRUE(m_dialog.RadioAll->isChecked());
    EXPECT_FALSE(m_dialog.selectedFiles());
    EXPECT_EQ(m_dialog.Edit1->selectedText(), m_dir.path());
    EXPECT_EQ(m_dialog.focusWidget(), m_dialog.Edit1);
    // Run directly, with no show-time focus event selecting the text for it.
    m_dialog.Edit1->setText("typed");
    m_dialog.FormActivate();
    EXPECT_EQ(m_dialog.Edit1->selectedText(), m_dir.path());
    m_dialog.hide();

    // The folder kept from the last use comes back over whatever was typed.
    m_dialog.Edit1->setText("typed");
    m_dialog.BitBtn2->setFocus();
    m_dialog.setHasSelection(true);
    m_dialog.show();
    EXPECT_TRUE(m_dialog.RadioSelected->isChecked());
    EXPECT_TRUE(m_dialog.selectedFiles());
    EXPECT_EQ(m_dialog.targetFolder(), m_dir.path());
    EXPECT_EQ(m_dialog.Edit1->selectedText(), m_dir.path());
    EXPECT_EQ(m_dialog.focusWidget(), m_dialog.Edit1);
    m_dialog.hide();

    m_dialog.setHasSelection(false);
    m_dialog.show();
    EXPECT_TRUE(m_dialog.RadioAll->isChecked());
}

TEST_F(TfrmExtractTest, SelectedFilesNeedsASelectedRow) {
    m_dialog.setHasSelection(false);
    m_dialog.show();
    m_dialog.RadioSelected->click();
    EXPECT_TRUE(m_dialog.RadioAll->isChecked());
    EXPECT_FALSE(m_dialog.RadioSelected->isChecked());
    EXPECT_FALSE(m_dialog.selectedFiles());
    m_dialog.hide();

    m_dialog.setHasSelection(true);
    m_dialog.show();
    m_dialog.RadioAll->click();
    EXPECT_FALSE(m_dialog.selectedFiles());
    m_dialog.RadioSelected->click();
    EXPECT_TRUE(m_dialog.selectedFiles());
    EXPECT_FALSE(m_dialog.RadioAll->isChecked());
}

TEST_F(TfrmExtractTest, ExtractAcceptsOnlyAnExistingFolder) {
    m_dialog.show();

    m_dialog.Edit1->clear();
    m_dialog.BitBtn1->click();
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_messages.isEmpty());

    for (const QString& missing : {path("missing"), path("a.txt")}) {
        SCOPED_TRACE(missing.toStdString());
        m_messages.clear();
        m_dialog.Edit1->setText(missing);
        m_dialog.BitBtn2->setFocus();
        m_dialog.BitBtn1->click();
        EXPECT_EQ(m_messages, QStringList(missing + "...not found."));
        EXPECT_TRUE(m_dialog.isVisible());
        EXPECT_EQ(m_dialog.focusWidget(), m_dialog.Edit1);
        EXPECT_EQ(m_dialog.folder(), m_dir.path());
    }
    EXPECT_NE(m_dialog.result(), QDialog::Accepted);

    // Return in the folder line presses the default button.
    m_messages.clear();
    m_dialog.Edit1->setText(path("sub/"));
    QTest::keyClick(m_dialog.Edit1, Qt::Key_Return);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.folder(), path("sub"));
    EXPECT_EQ(treeFolder(), path("sub"));
    EXPECT_EQ(m_dialog.targetFolder(), path("sub"));
}

TEST_F(TfrmExtractTest, RelativeNameIsTakenInsideTheTreeFolder) {
    m_dialog.show();
    m_dialog.Edit1->setText("sub");
    m_dialog.BitBtn1->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.targetFolder(), path("sub"));
}

TEST_F(TfrmExtractTest, CancelRejects) {
    m_dialog.show();
    m_dialog.BitBtn2->click();
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
}

TEST_F(TfrmExtractTest, OpensInTheMiddleOfTheScreenNotOverItsOwner) {
    CornerWindow owner;
    TfrmExtract dialog(&owner);
    dialog.show();
    EXPECT_LE(offCentre(dialog), 2);
}

TEST_F(TfrmExtractTest, NewFolderNumbersNamesAlreadyTaken) {
    m_answers = {"NewFolder", "NewFolder", "NewFolder"};
    for (const char* expected : {"NewFolder", "NewFolder1", "NewFolder2"}) {
        SCOPED_TRACE(expected);
        m_dialog.setFolder(m_dir.path());
        m_dialog.Button3->click();
        EXPECT_TRUE(QFileInfo(path(expected)).isDir());
        EXPECT_EQ(m_dialog.folder(), path(expected));
        EXPECT_EQ(treeFolder(), path(expected));
        EXPECT_EQ(m_dialog.Edit1->text(), path(expected));
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(entries(m_dir.path()),
              QStringList({"NewFolder", "NewFolder1", "NewFolder2", "a.txt", "b.txt", "sub"}));
    ASSERT_EQ(m_textRequests.size(), 3u);
    EXPECT_EQ(m_textRequests[0].caption, "Create New Folder");
    EXPECT_EQ(m_textRequests[0].prompt, "New folder name:");
    EXPECT_EQ(m_textRequests[0].proposal, "NewFolder");

    // Cancelling the prompt makes nothing.
    m_dialog.setFolder(m_dir.path());
    m_dialog.Button3->click();
    EXPECT_EQ(entries(m_dir.path()).size(), 6);
    EXPECT_EQ(m_dialog.folder(), m_dir.path());
}

TEST_F(TfrmExtractTest, NewFolderRefusesNamesReachingElsewhere) {
    m_dialog.setFolder(path("sub"));
    m_answers = {"../escape", "x/y", "..", "."};
    for (qsizetype i = 0; i < 4; ++i)
        m_dialog.Button3->click();
    EXPECT_EQ(m_messages.size(), 4) << m_messages.join('\n').toStdString();
    EXPECT_EQ(entries(m_dir.path()), QStringList({"a.txt", "b.txt", "sub"}));
    EXPECT_EQ(entries(path("sub")), QStringList({"c.txt"}));
    EXPECT_EQ(m_dialog.folder(), path("sub"));
}

TEST_F(TfrmExtractTest, NewFolderFailureNamesTheFolderAndStays) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("gone"));
    m_dialog.setFolder(path("gone"));
    ASSERT_TRUE(QDir(m_dir.path()).rmdir("gone"));
    m_answers = {"NewFolder"};
    m_dialog.Button3->click();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(path("gone/NewFolder"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains("No such file or directory")) << m_messages[0].toStdString();
    EXPECT_EQ(m_dialog.folder(), path("gone"));
}

// Runs `action` on the overwrite dialog once exec() has shown it.
void whenShown(std::function<void(TfrmOverwrite&)> action) {
    QTimer::singleShot(0, [action] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<TfrmOverwrite*>(window);
                dialog && dialog->isVisible()) {
                action(*dialog);
                return;
            }
        }
        ADD_FAILURE() << "no overwrite dialog shown";
    });
}

TEST(TfrmOverwriteTest, ButtonsAnswerAndClosingCancels) {
    TfrmOverwrite dialog;
    EXPECT_EQ(dialog.windowTitle(), "Confirm file overwrite...");

    whenShown([](TfrmOverwrite& shown) { shown.BitBtn1->click(); });
    EXPECT_EQ(dialog.exec(), TfrmOverwrite::Yes);
    whenShown([](TfrmOverwrite& shown) { shown.BitBtn2->click(); });
    EXPECT_EQ(dialog.exec(), TfrmOverwrite::No);
    // The window frame's close button.
    whenShown([](TfrmOverwrite& shown) { shown.close(); });
    EXPECT_EQ(dialog.exec(), TfrmOverwrite::Cancel);
    whenShown([](TfrmOverwrite& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), TfrmOverwrite::Cancel);
}

TEST(TfrmOverwriteTest, AskShowsTheFileAndStartsUncheckedEveryTime) {
    bool dontAskAgain = false;
    const QString name = "/tmp/report with a rather long name.txt";
    QString shownText;
    bool checkedOnShow = true;
    whenShown([&](TfrmOverwrite& shown) {
        shownText = shown.Label1->text();
        checkedOnShow = shown.CheckBox1->isChecked();
        shown.CheckBox1->setChecked(true);
        shown.BitBtn1->click();
    });
    EXPECT_EQ(TfrmOverwrite::ask(nullptr, name, dontAskAgain), TfrmOverwrite::Yes);
    EXPECT_TRUE(dontAskAgain);
    EXPECT_EQ(shownText, name);
    EXPECT_FALSE(checkedOnShow);

    whenShown([&](TfrmOverwrite& shown) { shown.BitBtn2->click(); });
    EXPECT_EQ(TfrmOverwrite::ask(nullptr, name, dontAskAgain), TfrmOverwrite::No);
    EXPECT_FALSE(dontAskAgain);

    // One dialog used again forgets the tick of its last showing.
    TfrmOverwrite dialog;
    dialog.CheckBox1->setChecked(true);
    checkedOnShow = true;
    whenShown([&](TfrmOverwrite& shown) {
        checkedOnShow = shown.CheckBox1->isChecked();
        shown.close();
    });
    EXPECT_EQ(dialog.exec(), TfrmOverwrite::Cancel);
    EXPECT_FALSE(checkedOnShow);
}

TEST(TfrmOverwriteTest, OpensInTheMiddleOfTheScreenNotOverItsOwner) {
    CornerWindow owner;
    int centreOffset = -1;
    whenShown([&](TfrmOverwrite& shown) {
        centreOffset = offCentre(shown);
        shown.BitBtn1->click();
    });
    bool dontAskAgain = false;
    TfrmOverwrite::ask(&owner, "file.txt", dontAskAgain);
    EXPECT_LE(centreOffset, 2);
}

} // namespace
