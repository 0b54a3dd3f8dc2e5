// The three lists' commands: marking, copying, moving and deleting files, the shared column sort
// and the new text document.
#include "mainwindowfixture.h"
#include "tests/core/scopedvariable.h"
#include "widgets/commonfunc.h"
#include "widgets/fileclipboard.h"
#include "widgets/filerowlist.h"
#include "widgets/propertiesdialog.h"
#include "widgets/shelllistmodel.h"
#include "widgets/shelltree.h"

#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeView>

namespace {

class FileListsTest : public MainWindowFixture {
protected:
    // Selects exactly these entries of the shell list, in any order.
    void selectInShellList(TForm1& form, const QStringList& paths) {
        auto* view = form.list->findChild<QTreeView*>();
        view->clearSelection();
        for (int row = 0; row < form.list->itemCount(); ++row) {
            if (paths.contains(form.list->path(row)))
                view->selectionModel()->select(view->model()->index(row, 0),
                                               QItemSelectionModel::Select |
                                                   QItemSelectionModel::Rows);
        }
    }
    QString makeFolder(const QString& name) {
        EXPECT_TRUE(QDir(files()).mkpath(name));
        return files() + '/' + name;
    }
    static QStringList captions(const FileRowList* view) {
        QStringList all;
        for (int row = 0; row < view->itemCount(); ++row)
            all << view->caption(row);
        return all;
    }
    // A click of the mouse on the column's header, its list's page brought to the front first.
    static void clickHeader(FileRowList* view, int column) {
        for (QWidget* page = view; page->parentWidget(); page = page->parentWidget()) {
            if (auto* pages = qobject_cast<QStackedWidget*>(page->parentWidget()))
                pages->setCurrentWidget(page);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        QHeaderView* header = view->header();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    static void addRows(FileRowList* view, const QList<QStringList>& rows) {
        for (const QStringList& row : rows)
            Commonfunc::AddListRow(view, row);
    }
};

TEST_F(FileListsTest, MarkingAddsEachFileOnceAndRefusesAFolderOnTop) {
    const QString a = makeFile("a.txt", 5);
    const QString b = makeFile("b.txt");
    const QString c = makeFile("c.txt");
    const QString sub = makeFolder("sub");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 4; }));

    selectInShellList(form, {a, b, c, sub});
    ASSERT_TRUE(form.list->selectedItems().first().isFolder); // folders are listed first
    form.ToolButton24Click();
    EXPECT_EQ(m_messages, QStringList{"Please select a file to add."});
    EXPECT_EQ(form.selectedlist->itemCount(), 0);

    m_messages.clear();
    selectInShellList(form, {a, b});
    form.ToolButton24Click();
    selectInShellList(form, {a, c});
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(captions(form.selectedlist), (QStringList{a, b, c}));
    EXPECT_TRUE(m_messages.isEmpty());
    const QTreeWidgetItem* row = form.selectedlist->topLevelItem(0);
    EXPECT_EQ(row->text(1), "5");
    EXPECT_EQ(row->text(2), QMimeDatabase().mimeTypeForName("text/plain").comment());
    EXPECT_FALSE(row->text(3).isEmpty());
    EXPECT_EQ(form.PageControl1->currentIndex(), 0); // the tab in front stays

    form.PageControl1->setCurrentIndex(2);
    form.selectedlist->selectRow(1);
    EXPECT_EQ(form.currentFile(), b);
}

TEST_F(FileListsTest, CopyFailsForAnExistingNameAndCountsTheRest) {
    const QString a = makeFile("a.txt", QByteArray("mine"));
    const QString b = makeFile("b.txt", QByteArray("bee"));
    const QString target = makeFolder("target");
    makeFile("target/a.txt", QByteArray("theirs"));
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 3; }));

    selectInShellList(form, {a, b});
    m_chosenFolders << target;
    form.ToolButton28Click();
    EXPECT_EQ(m_folderCaptions, QStringList{"Select a folder to copy the files:"});
    EXPECT_EQ(m_messages, (QStringList{"Failed to copy the file:\n" + a, "1 files copied."}));
    EXPECT_EQ(readBytes((target + "/a.txt").toStdString()), "theirs");
    EXPECT_EQ(readBytes((target + "/b.txt").toStdString()), "bee");
    EXPECT_EQ(readBytes(b.toStdString()), "bee");

    // Cancelling the folder dialog does nothing at all.
    m_messages.clear();
    form.ToolButton29Click();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(QFile::exists(a));
}

TEST_F(FileListsTest, MoveFromTheShellListLeavesTheBlankPanelInFront) {
    const QString a = makeFile("a.txt", QByteArray("moved"));
    const QString target = makeFolder("target");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));
    selectInShellList(form, {a});
    ASSERT_TRUE(waitFor([&] { return form.currentFile() == a; }));

    m_chosenFolders << target;
    form.ToolButton29Click();
    EXPECT_EQ(m_folderCaptions, QStringList{"Select a folder to move the files:"});
    EXPECT_EQ(m_messages, QStringList{"1 files moved."});
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(readBytes((target + "/a.txt").toStdString()), "moved");
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);
    EXPECT_EQ(form.PanelBlank->text(), QString());
}

TEST_F(FileListsTest, RowsMovedOrNotAllLeaveTheListAndOnlySuccessesCount) {
    const QString a = makeFile("a.txt");
    const QString b = makeFile("b.txt");
    const QString target = makeFolder("target");
    makeFile("target/b.txt");
    const QString gone = files() + "/gone.txt";
    TForm1& form = startIn(files());
    Commonfunc::AddFileRows(form.slist, {a, b, gone});
    Commonfunc::AddFileRows(form.selectedlist, {a});
    form.slist->selectAll();

    m_chosenFolders << target;
    form.ToolButton26Click();
    EXPECT_EQ(m_messages, (QStringList{"Failed to move the file:\n" + b,
                                       "Failed to move the file:\n" + gone, "1 files moved."}));
    EXPECT_EQ(form.slist->itemCount(), 0);
    EXPECT_TRUE(QFile::exists(target + "/a.txt"));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);

    // The marked row is stale now; nothing selected gets the row lists' own message.
    m_messages.clear();
    form.ToolButton9Click();
    form.ToolButton10Click();
    form.ToolButton8Click();
    EXPECT_EQ(m_messages, (QStringList{"you select 0 files to copy.", "you select 0 files to move.",
                                       "you select 0 files to delete."}));
    EXPECT_TRUE(m_folderCaptions.size() == 1);
}

TEST_F(FileListsTest, DeletingRowsDeletesTheirFilesAndSwitchesThePreviewOn) {
    const QString a = makeFile("a.txt");
    const QString b = makeFile("b.txt");
    const QString kept = makeFile("kept.txt");
    TForm1& form = startIn(files());
    Commonfunc::AddFileRows(form.selectedlist, {a, b, kept});
    form.SetPreviewEnabled(false);
    form.selectedlist->selectRow(0);
    form.selectedlist->topLevelItem(1)->setSelected(true);
    form.ToolButton8Click();
    EXPECT_TRUE(form.previewEnabled());
    EXPECT_TRUE(form.EnablePreview1->isChecked());
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(captions(form.selectedlist), QStringList{kept});
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);

    // "Remove from the list" leaves the file alone.
    form.ToolButton42Click();
    form.ToolButton31Click();
    EXPECT_EQ(form.selectedlist->itemCount(), 0);
    EXPECT_TRUE(QFile::exists(kept));
}

TEST_F(FileListsTest, DeleteInTheShellListSkipsFolders) {
    const QString a = makeFile("a.txt");
    const QString sub = makeFolder("sub");
    makeFile("sub/inside.txt");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));
    selectInShellList(form, {a, sub});
    form.ToolButton7Click();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(sub + "/inside.txt"));
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(waitFor([&] { return form.list->itemCount() == 1; }));
}

TEST_F(FileListsTest, BothListsShareOneSortState) {
    makeFile("listed.txt");
    TForm1& form = startIn(files());
    addRows(
        form.slist,
        {{"/b/ten", "10", "Text", ""}, {"/a/nine", "9", "text", ""}, {"/c/none", "x", "TEXT", ""}});
    addRows(form.selectedlist, {{"/m/small", "2", "", ""}, {"/m/large", "300", "", ""}});
    clickHeader(form.slist, 1);
    // "x" is no number: it compares equal to everything and keeps its place among equals.
    EXPECT_EQ(captions(form.slist), (QStringList{"/a/nine", "/b/ten", "/c/none"}));
    clickHeader(form.slist, 1);
    EXPECT_EQ(captions(form.slist), (QStringList{"/b/ten", "/a/nine", "/c/none"}));
    clickHeader(form.selectedlist, 1); // same column again: ascending flips
    EXPECT_EQ(captions(form.selectedlist), (QStringList{"/m/small", "/m/large"}));
    EXPECT_EQ(form.fileRowSort().SortAscending, true);
    clickHeader(form.selectedlist, 1);
    EXPECT_EQ(captions(form.selectedlist), (QStringList{"/m/large", "/m/small"}));

    clickHeader(form.slist, 0); // another column starts ascending
    EXPECT_EQ(captions(form.slist), (QStringList{"/a/nine", "/b/ten", "/c/none"}));
}

TEST(FileRowCompare, ColumnsCompareAsTheirValues) {
    const QLocale locale = QLocale::system();
    const auto day = [&](int year, int month, int d, int hour) {
        return locale.toString(QDateTime(QDate(year, month, d), QTime(hour, 30)),
                               QLocale::ShortFormat);
    };
    struct Case {
        QStringList a, b;
        int column;
        int sign;
    } cases[] = {
        {{"/x/Apple"}, {"/x/banana"}, 0, -1},
        {{"/x/APPLE"}, {"/x/apple"}, 0, 0},
        {{"", "9"}, {"", "10"}, 1, -1},
        {{"", "9223372036854775807"}, {"", "-9"}, 1, 0}, // beyond the range: equal
        {{"", "", "PNG image"}, {"", "", "png IMAGE"}, 2, 0},
        {{"", "", "", day(2026, 1, 2, 9)}, {"", "", "", day(2026, 1, 2, 17)}, 3, 0},
        {{"", "", "", day(2025, 12, 31, 23)}, {"", "", "", day(2026, 1, 1, 0)}, 3, -1},
        {{"", "", "", "no date"}, {"", "", "", day(2026, 1, 1, 0)}, 3, 0},
    };
    for (const Case& test : cases) {
        const QTreeWidgetItem a(test.a);
        const QTreeWidgetItem b(test.b);
        const qint64 order = compareFileRows(a, b, test.column);
        EXPECT_EQ((order > 0) - (order < 0), test.sign) << test.a.join('|').toStdString();
    }
}

TEST_F(FileListsTest, MovingARowSwapsItsTextsAndTheSelectionFollows) {
    makeFile("listed.txt");
    TForm1& form = startIn(files());
    addRows(form.selectedlist, {{"one", "1", "a", "x"}, {"two", "2", "b", "y"}});
    form.selectedlist->selectRow(0);
    Commonfunc::MoveSelectedRow(form.selectedlist, Commonfunc::Down);
    EXPECT_EQ(form.selectedlist->topLevelItem(0)->text(3), "y");
    EXPECT_EQ(form.selectedlist->topLevelItem(1)->text(0), "one");
    EXPECT_EQ(form.selectedlist->firstSelectedRow(), 1);
    Commonfunc::MoveSelectedRow(form.selectedlist, Commonfunc::Down); // the last row stays
    EXPECT_EQ(form.selectedlist->topLevelItem(1)->text(0), "one");
    Commonfunc::MoveSelectedRow(form.selectedlist, Commonfunc::Up);
    EXPECT_EQ(form.selectedlist->caption(0), "one");
    EXPECT_EQ(form.selectedlist->firstSelectedRow(), 0);
}

TEST_F(FileListsTest, TheContextMenuOfAnItemSelectsItAndMarksIt) {
    const QString a = makeFile("a.txt");
    const QString b = makeFile("b.txt");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));
    selectInShellList(form, {a});
    auto* view = form.list->findChild<QTreeView*>();
    int rowOfB = 0;
    while (form.list->path(rowOfB) != b)
        ++rowOfB;
    const QPoint overB = view->viewport()->mapTo(
        form.list, view->visualRect(view->model()->index(rowOfB, 0)).center());
    ASSERT_EQ(form.list->rowAt(overB), rowOfB);

    emit form.list->customContextMenuRequested(overB);
    EXPECT_EQ(form.list->selectedPaths(), QStringList{b});
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible())
                menu = shown;
        }
        return menu != nullptr;
    }));
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), "Mark the file");
    EXPECT_EQ(actions[1]->text(), "Add to Favorites");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    actions[0]->trigger();
    menu->close();
    EXPECT_EQ(captions(form.selectedlist), QStringList{b});

    // Over empty space the folder's menu opens and the selection stays.
    emit form.list->customContextMenuRequested(QPoint(5, form.list->height() - 5));
    EXPECT_TRUE(waitFor([&] { return form.PopupShell->isVisible(); }));
    form.PopupShell->close();
    EXPECT_EQ(form.list->selectedPaths(), QStringList{b});
}

// The item menu's action with that text.
QAction* itemMenuAction(TForm1& form, const QString& text) {
    QMenu* menu = form.createItemMenu(&form);
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST_F(FileListsTest, CopyCutAndPasteGoThroughTheDesktopClipboard) {
    const QString a = makeFile("a.txt", QByteArray("aaa"));
    const QString b = makeFile("b.txt", QByteArray("bbb"));
    const QString sub = makeFolder("sub");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 3; }));

    selectInShellList(form, {a});
    itemMenuAction(form, "Copy")->trigger();
    const ClipboardFiles copied = filesOnClipboard(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(copied.paths, QStringList{a});
    EXPECT_FALSE(copied.cut);
    form.tree->selectPath(sub);
    ASSERT_TRUE(waitFor([&] { return form.list->folder() == sub; }));
    form.Paste1Click();
    EXPECT_EQ(readBytes((sub + "/a.txt").toStdString()), "aaa");
    EXPECT_TRUE(QFile::exists(a));
    form.Paste1Click(); // the name is taken now
    EXPECT_EQ(m_messages, QStringList{"Failed to copy the file:\n" + a});

    form.tree->selectPath(files());
    ASSERT_TRUE(
        waitFor([&] { return form.list->folder() == files() && form.list->itemCount() == 3; }));
    selectInShellList(form, {b});
    itemMenuAction(form, "Cut")->trigger();
    form.tree->selectPath(sub);
    ASSERT_TRUE(waitFor([&] { return form.list->folder() == sub; }));
    form.Paste1Click();
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_EQ(readBytes((sub + "/b.txt").toStdString()), "bbb");
    EXPECT_TRUE(filesOnClipboard(QGuiApplication::clipboard()->mimeData()).paths.isEmpty());
}

TEST_F(FileListsTest, TrashKeepsEntriesRestorableAndDeleteAsksFirst) {
    const QString a = makeFile("a.txt");
    const QString b = makeFile("b.txt");
    const QString trashHome = makeFolder("data");
    qputenv("XDG_DATA_HOME", QFile::encodeName(trashHome));
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 3; }));

    selectInShellList(form, {a});
    itemMenuAction(form, "Move to Trash")->trigger();
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(trashHome + "/Trash/files/a.txt"));
    EXPECT_TRUE(QFile::exists(trashHome + "/Trash/info/a.txt.trashinfo"));
    qunsetenv("XDG_DATA_HOME");

    selectInShellList(form, {b});
    itemMenuAction(form, "Delete")->trigger();
    EXPECT_EQ(m_questions, QStringList{"Delete the 1 selected items for good?"});
    EXPECT_TRUE(QFile::exists(b)); // answered No
    m_answerYes = true;
    itemMenuAction(form, "Delete")->trigger();
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(FileListsTest, OpenWithOffersTheApplicationsOfTheFilesTypesAndStartsTheOneChosen) {
    const QString a = makeFile("a.txt", QByteArray("text"));
    const QString b = makeFile("b b.cpp", QByteArray("int main() {}"));
    QTemporaryDir desktop;
    ASSERT_TRUE(desktop.isValid());
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString data = desktop.filePath("data");
    ASSERT_TRUE(QDir().mkpath(data + "/applications"));
    const QString recorder = desktop.filePath("record");
    writeFile(recorder,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(data + "/applications/recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + recorder.toUtf8() +
                  " %F\nMimeType=text/plain;\n");
    writeFile(data + "/applications/viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=view %f\n"
              "MimeType=image/png;\n");
    // The system's applications stay (its MIME database lives beside them); ours come first.
    const lumetra::ScopedVariable dataHome("XDG_DATA_HOME", data.toStdString());
    const lumetra::ScopedVariable configHome("XDG_CONFIG_HOME",
                                             desktop.filePath("none").toStdString());
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));

    // A C++ source is a kind of plain text: the application for text takes both.
    selectInShellList(form, {a, b});
    QMenu* openWith = itemMenuAction(form, "Open With")->menu();
    ASSERT_NE(openWith, nullptr);
    emit openWith->aboutToShow();
    QAction* recorderAction = nullptr;
    for (QAction* application : openWith->actions()) {
        EXPECT_NE(application->text(), "Viewer"); // pictures only
        if (application->text() == "Recorder")
            recorderAction = application;
    }
    ASSERT_NE(recorderAction, nullptr);
    recorderAction->trigger();
    EXPECT_TRUE(waitFor([&] { return QFile::exists(recorder + ".args"); }));
    EXPECT_EQ(readBytes((recorder + ".args").toStdString()),
              (form.list->selectedPaths().join('\n') + '\n').toStdString());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(FileListsTest, PropertiesOpenForTheItemAndForTheFolderShown) {
    const QString a = makeFile("a.txt", 1234);
    TForm1& form = startIn(files());
    selectInShellList(form, {a});
    const auto shownDialogs = [] {
        QStringList names;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<PropertiesDialog*>(widget);
                dialog && dialog->isVisible())
                names << dialog->findChild<QLabel*>("name")->text();
        }
        return names;
    };
    itemMenuAction(form, "Properties")->trigger();
    EXPECT_EQ(shownDialogs(), QStringList{"a.txt"});
    for (QAction* action : form.PopupShell->actions()) {
        if (action->text() == "Properties")
            action->trigger();
    }
    EXPECT_EQ(shownDialogs().size(), 2);
    EXPECT_TRUE(shownDialogs().contains(QFileInfo(files()).fileName()));
}

TEST_F(FileListsTest, RenameTakesTheTypedNameAndRefusesATakenOne) {
    const QString a = makeFile("a.txt", QByteArray("aaa"));
    makeFile("b.txt", QByteArray("bbb"));
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));
    selectInShellList(form, {a});
    itemMenuAction(form, "Rename")->trigger();
    auto* view = form.list->findChild<QTreeView*>();
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "a.txt");
    editor->setText("b.txt");
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits from the event loop
    EXPECT_TRUE(waitFor([&] { return m_messages.size() == 1; }));
    EXPECT_EQ(readBytes((files() + "/b.txt").toStdString()), "bbb");

    const QModelIndex row = view->model()->index(form.list->firstSelectedRow(), 0);
    view->model()->setData(row, QStringLiteral(u"caf\u00e9.txt"));
    EXPECT_TRUE(waitFor([&] {
        return readBytes((files() + QStringLiteral(u"/caf\u00e9.txt")).toStdString()) == "aaa";
    }));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < form.list->itemCount(); ++i) {
            if (form.list->path(i).endsWith(QStringLiteral(u"caf\u00e9.txt")))
                return true;
        }
        return false;
    }));
}

TEST_F(FileListsTest, ANewFolderOpensItsNameForEditing) {
    makeFile("a.txt");
    TForm1& form = startIn(files());
    for (QAction* action : form.PopupShell->actions()) {
        if (action->text() == "Create New Folder")
            action->trigger();
    }
    ASSERT_TRUE(QFileInfo(files() + "/New Folder").isDir());
    auto* view = form.list->findChild<QTreeView*>();
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(waitFor([&] { return (editor = view->findChild<QLineEdit*>()) != nullptr; }));
    EXPECT_EQ(editor->text(), "New Folder");
    // Another program changes the folder while the name is typed: the editor stays open.
    QSignalSpy held(form.list->findChild<ShellListModel*>(), &ShellListModel::changeRefreshHeld);
    makeFile("other.txt");
    ASSERT_TRUE(held.wait(10000));
    ASSERT_EQ(view->findChild<QLineEdit*>(), editor);
    editor->setText("Photos");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QFileInfo(files() + "/Photos").isDir(); }));
    EXPECT_FALSE(QFile::exists(files() + "/New Folder"));
    EXPECT_TRUE(waitFor([&] { return form.list->itemCount() == 3; })); // other.txt too
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(FileListsTest, NewTextDocumentsAreNumberedInTheFolderShown) {
    makeFile("NewTextDocument2.txt", QByteArray("keep"));
    TForm1& form = startIn(files());
    form.CreateNewTextDocument1Click();
    form.CreateNewTextDocument1Click();
    EXPECT_EQ(QFileInfo(files() + "/NewTextDocument1.txt").size(), 0);
    EXPECT_EQ(readBytes((files() + "/NewTextDocument2.txt").toStdString()), "keep");
    EXPECT_EQ(QFileInfo(files() + "/NewTextDocument3.txt").size(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
