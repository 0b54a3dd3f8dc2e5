#include "app/form1.h"
#include "app/statuspanels.h"
#include "core/config/inifile.h"
#include "core/config/linefile.h"
#include "core/io/atomicfile.h"
#include "loaders/localpath.h"
#include "tests/core/nonregularfiles.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/hex/hexpanel.h"
#include "viewers/text/textpanel.h"
#include "widgets/filerowlist.h"
#include "widgets/hexeditor.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using MainWindowTest = MainWindowFixture;
using namespace std::chrono_literals;

namespace {

int panelOfBlank(TForm1& form) {
    return form.pcontent->currentWidget() == form.PanelBlank;
}

int rowOf(ShellList* list, const QString& path) {
    for (int row = 0; row < list->itemCount(); ++row)
        if (list->path(row) == path)
            return row;
    return -1;
}

// The folder's entries by their bytes.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(MainWindowTest, FirstStartWithoutConfigUsesDefaultsAndWritesThemBack) {
    TForm1& form = start();
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5");
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_TRUE(form.previewEnabled());
    EXPECT_TRUE(form.EnablePreview1->isChecked());
    EXPECT_EQ(form.currentMode(), lumetra::PreviewMode::Normal);
    EXPECT_TRUE(form.list->gridLines());
    EXPECT_FALSE(form.list->hideFolders());
    EXPECT_TRUE(form.tree->selectedPath().isEmpty()); // no IniDir: no folder selected
    EXPECT_EQ(form.filter->currentIndex(), 0);
    EXPECT_EQ(form.filter->itemText(0), "All files()");
    EXPECT_TRUE(panelOfBlank(form));
    EXPECT_TRUE(m_messages.isEmpty());
    close();

    const auto ini = lumetra::IniFile::load(home() / "ini/config.ini");
    EXPECT_EQ(ini.readString("IniParas", "IniDir", "?"), "");
    EXPECT_EQ(ini.readInt("IniParas", "Layout", -1), 1);
    EXPECT_EQ(ini.readInt("IniParas", "ViewMode", -1), 0);
    EXPECT_EQ(ini.readInt("IniParas", "Filter", -1), 0);
    EXPECT_EQ(ini.readInt("IniParas", "Showgrid", -1), 1);
    EXPECT_EQ(ini.readInt("IniParas", "Showfolders", -1), 1);
    EXPECT_EQ(ini.readString("Font", "Name", "?"), "MS Sans Serif");
    EXPECT_EQ(ini.readInt("Font", "Size", -1), 10);
    // Written only by the settings dialogs.
    EXPECT_EQ(ini.readInt("IniParas", "Saverecent", -1), -1);
    EXPECT_EQ(ini.readInt("IniParas", "RetainLastSettings", -1), -1);
    EXPECT_EQ(ini.readInt("IniParas", "SlideShowInterval", -1), -1);
}

TEST_F(MainWindowTest, RetainedStateIsWrittenBackAndTheIniFolderRecreated) {
    writeConfig("[IniParas]\r\nShowgrid=2\r\nShowfolders=0\r\nFilter=2\r\nViewMode=1\r\n"
                "SlideShowInterval=9\r\n[Font]\r\nName=Courier\r\nSize=12\r\n");
    TForm1& form = start();
    EXPECT_FALSE(form.list->gridLines()); // only 1 counts as true
    EXPECT_TRUE(form.list->hideFolders());
    EXPECT_EQ(form.filter->currentIndex(), 2);
    fs::remove_all(home() / "ini");
    close();

    const auto ini = lumetra::IniFile::load(home() / "ini/config.ini");
    EXPECT_EQ(ini.readInt("IniParas", "Showgrid", -1), 0);
    EXPECT_EQ(ini.readInt("IniParas", "Showfolders", -1), 0);
    EXPECT_EQ(ini.readInt("IniParas", "Filter", -1), 2);
    EXPECT_EQ(ini.readInt("IniParas", "ViewMode", -1), 1);
    EXPECT_EQ(ini.readString("Font", "Name", "?"), "Courier");
    EXPECT_EQ(ini.readInt("Font", "Size", -1), 12);
    EXPECT_EQ(readBytes(home() / "ini/recent.txt"), "");
}

TEST_F(MainWindowTest, FollowedSettingsLeaveTheConfigUntouchedButHistoryIsSaved) {
    const std::string config =
        "[IniParas]\r\nRetainLastSettings=0\r\nLayout=3\r\nIniDir=" + files().toStdString() +
        "\r\n";
    writeConfig(config);
    const QString a = makeFile("a.txt");
    TForm1& form = start();
    form.OpenPath(a);
    close();
    EXPECT_EQ(readBytes(home() / "ini/config.ini"), config);
    EXPECT_EQ(readBytes(home() / "ini/recent.txt"), a.toStdString() + "\r\n");
}

TEST_F(MainWindowTest, TypedFilterMaskIsStoredAsEntryZero) {
    writeConfig("[IniParas]\r\nFilter=3\r\n");
    TForm1& form = start();
    form.filter->setEditText("*.txt;*.log");
    QTest::keyClick(form.filter, Qt::Key_Return);
    close();
    EXPECT_EQ(lumetra::IniFile::load(home() / "ini/config.ini").readInt("IniParas", "Filter", -1),
              0);
}

TEST_F(MainWindowTest, TypedMasksNarrowTheListAndPanelSixCountsIt) {
    makeFile("a.txt");
    makeFile("b.log");
    makeFile("c.jpg");
    TForm1& form = startIn(files());
    EXPECT_TRUE(waitFor([&] { return form.StatusBar1->panelText(6) == "3Files"; }));
    form.filter->setEditText("*.txt;*.log");
    QTest::keyClick(form.filter, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return form.StatusBar1->panelText(6) == "2Files"; }));
}

TEST_F(MainWindowTest, UnreadableDataFileStopsTheStartUpWithAMessage) {
    fs::remove(home() / "ini/filefilter.txt");
    TForm1& form = start();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("filefilter.txt")) << m_messages[0].toStdString();
    EXPECT_EQ(form.filter->count(), 0);
    EXPECT_GT(form.fileTypeTable().entryCount(), 0u); // loaded before the failing step
}

TEST_F(MainWindowTest, FilterIndexBeyondTheEntriesIsReported) {
    writeConfig("[IniParas]\r\nFilter=42\r\n");
    start();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains("42"));
}

TEST_F(MainWindowTest, CommandLinePathWithBlanksIsShown) {
    QDir(files()).mkdir("My Files");
    const QString path = makeFile("My Files/A.TXT");
    const QString quoted = '"' + path + '"';
    TForm1& form =
        start({"/opt/LUMETRA/Lumetra", quoted.section(' ', 0, 0), quoted.section(' ', 1)});
    EXPECT_EQ(form.currentFile(), path);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + path);
    EXPECT_EQ(form.historyEntries(), QStringList{path});
    EXPECT_EQ(form.tree->selectedPath(), QFileInfo(path).absolutePath());
    // Its row is selected as well: F4 marks it.
    EXPECT_TRUE(waitFor([&] { return form.list->selectedPaths() == QStringList{path}; }));
    form.ToolButton24Click();
    EXPECT_EQ(form.selectedlist->itemCount(), 1);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MainWindowTest, SelectingAFileShowsItsDetails) {
    const QString a = makeFile("a.txt", 12345);
    TForm1& form = startIn(files());
    form.list->selectRow(0);
    EXPECT_EQ(form.currentFile(), a);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + a);
    EXPECT_EQ(form.StatusBar1->panelText(0), a);
    EXPECT_EQ(form.StatusBar1->panelText(1), "12345Bytes");
    EXPECT_FALSE(form.StatusBar1->panelText(2).isEmpty());
    EXPECT_EQ(form.StatusBar1->panelText(6), "1Files");
    EXPECT_EQ(form.StatusBar1->panelWidth(1),
              form.StatusBar1->fontMetrics().horizontalAdvance("12345Bytes") + 20);
}

TEST_F(MainWindowTest, FolderOrMultipleSelectionKeepsTheCurrentFile) {
    QDir(files()).mkdir("sub");
    const QString a = makeFile("a.txt");
    makeFile("b.txt");
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 3; }));
    form.list->selectRow(0); // folders come first
    EXPECT_TRUE(form.currentFile().isEmpty());
    form.list->selectRow(1);
    EXPECT_EQ(form.currentFile(), a);
    form.list->findChild<QTreeView*>()->selectAll();
    EXPECT_EQ(form.currentFile(), a);
}

TEST_F(MainWindowTest, CodeWithoutViewerLeavesThePaneStatusAndCaptionInPlace) {
    writeLines("ini/filetypes.txt", {".odd", "1", "24"});
    const QString a = makeFile("a.txt", 7);
    const QString odd = makeFile("x.odd", 99);
    TForm1& form = start();
    form.OpenPath(a);
    const QString caption = form.windowTitle();
    form.PanelBlank->setText("shown");
    form.OpenPath(odd);
    EXPECT_EQ(form.currentFile(), odd);
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(form.StatusBar1->panelText(1), "7Bytes");
    EXPECT_EQ(form.PanelBlank->text(), "shown");
    EXPECT_EQ(form.historyEntries(), (QStringList{odd, a})); // the history grows all the same
}

TEST_F(MainWindowTest, PreviewOffOnlyRemembersTheSelection) {
    const QString a = makeFile("a.txt");
    const QString b = makeFile("b.txt");
    TForm1& form = start();
    form.OpenPath(a);
    form.EnablePreview1->trigger();
    EXPECT_FALSE(form.previewEnabled());
    EXPECT_TRUE(form.PanelBlank->text().isEmpty());
    form.OpenPath(b);
    EXPECT_EQ(form.currentFile(), b);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + a);
    EXPECT_EQ(form.historyEntries(), QStringList{a});
    form.EnablePreview1->trigger();
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + b);
    EXPECT_EQ(form.historyEntries(), (QStringList{b, a}));
}

TEST_F(MainWindowTest, F2TogglesThePreviewOncePerPress) {
    TForm1& form = start();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F2);
    EXPECT_FALSE(form.previewEnabled());
    EXPECT_FALSE(form.EnablePreview1->isChecked());
    QTest::keyClick(form.list, Qt::Key_F2);
    EXPECT_TRUE(form.previewEnabled());
}

TEST_F(MainWindowTest, ModesForceTheViewAndAreOneRadioGroup) {
    const QString a = makeFile("a.txt");
    TForm1& form = start();
    form.OpenPath(a);
    form.Hex1->trigger();
    EXPECT_EQ(form.currentMode(), lumetra::PreviewMode::Hex);
    EXPECT_FALSE(form.Normal1->isChecked());
    form.Normal1->trigger();
    EXPECT_EQ(form.currentMode(), lumetra::PreviewMode::Normal);
    EXPECT_FALSE(form.Hex1->isChecked());
}

TEST_F(MainWindowTest, NextAndPreviousWrapAroundOnTheActiveTab) {
    TForm1& form = start();
    const QStringList paths = {makeFile("1.txt"), makeFile("2.txt"), makeFile("3.txt")};
    for (const QString& path : paths)
        new QTreeWidgetItem(form.slist, {path, "3", "Text", ""});
    form.PageControl1->setCurrentIndex(1);
    form.bnextClick(); // nothing selected: the first
    EXPECT_EQ(form.currentFile(), paths[0]);
    form.bprevClick(); // on the first: the last
    EXPECT_EQ(form.currentFile(), paths[2]);
    form.bnextClick(); // on the last: the first
    EXPECT_EQ(form.currentFile(), paths[0]);
    form.slist->clearSelection();
    form.bprevClick(); // nothing selected: the last
    EXPECT_EQ(form.currentFile(), paths[2]);

    form.PageControl1->setCurrentIndex(2); // the empty "Marked Files": nothing happens
    form.bnextClick();
    EXPECT_EQ(form.currentFile(), paths[2]);
}

TEST_F(MainWindowTest, FoundFilesShowsTheTopmostSelectedRow) {
    TForm1& form = start();
    const QString upper = makeFile("upper.txt");
    const QString lower = makeFile("lower.txt");
    new QTreeWidgetItem(form.slist, {upper});
    auto* second = new QTreeWidgetItem(form.slist, {lower});
    form.slist->selectRow(0);
    second->setSelected(true); // a Ctrl-click below the selected row
    EXPECT_EQ(form.currentFile(), upper);
}

TEST_F(MainWindowTest, HistoryKeepsTenNewestFirstInTheFileMenu) {
    TForm1& form = start();
    EXPECT_EQ(form.FileMenu->actions().size(), 8); // no entries: no extra separator
    QStringList shown;
    for (int i = 0; i < 11; ++i) {
        shown.prepend(makeFile(QString("f%1 & more.txt").arg(i)));
        form.OpenPath(shown.first());
    }
    form.OpenPath(shown[4]); // again: moves to the top without a duplicate
    QStringList expected = shown.mid(0, 10);
    expected.move(4, 0);
    EXPECT_EQ(form.historyEntries(), expected);
    ASSERT_EQ(form.FileMenu->actions().size(), 8 + 10 + 1);
    EXPECT_TRUE(form.FileMenu->actions()[17]->isSeparator());
    EXPECT_EQ(form.FileMenu->actions()[7]->text(), QString(expected[0]).replace('&', "&&"));

    form.FileMenu->actions()[9]->trigger();
    EXPECT_EQ(form.currentFile(), expected[2]);
    EXPECT_EQ(form.historyEntries().first(), expected[2]);
}

TEST_F(MainWindowTest, ViewerErrorsStandOnTheBlankPanel) {
    TForm1& form = start();
    form.ReportViewerError(8);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=8:Failed to open this file.");
    form.ReportViewerError(7);
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=7:Failed to play this file.Decoder not found.");
    form.ReportViewerError(10); // no such code: nothing changes
    EXPECT_EQ(form.PanelBlank->text(), "ErrorCode=7:Failed to play this file.Decoder not found.");
    EXPECT_TRUE(panelOfBlank(form));
}

// A FIFO, a socket or a device must never reach a viewer: opening a FIFO waits for a writer
// and would freeze the window. The notice stands on the blank panel in every mode, for the
// shell list's selection and for OpenPath.
TEST_F(MainWindowTest, FilesThatAreNotRegularAreRefusedWithoutBlocking) {
    const fs::path folder = localPath(files());
    const fs::path fifo = folder / "pipe";
    ASSERT_TRUE(lumetra::makeFifo(fifo));
    const lumetra::SocketFile socket(folder / "socket");
    ASSERT_TRUE(socket.ok());
    TForm1& form = startIn(files());
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 2; }));

    const struct {
        const char* name;
        QString path;
    } nonRegularFiles[] = {
        {"FIFO", fromLocalPath(fifo.native())},
        {"socket", fromLocalPath((folder / "socket").native())},
        {"character device", "/dev/null"},
        {"folder", files()},
    };
    const lumetra::PreviewMode modes[] = {lumetra::PreviewMode::Normal, lumetra::PreviewMode::Ascii,
                                          lumetra::PreviewMode::Hex};
    for (const lumetra::PreviewMode mode : modes) {
        form.SetPreviewMode(mode);
        for (const auto& file : nonRegularFiles) {
            SCOPED_TRACE(file.name + std::string(" in mode ") + std::to_string(int(mode)));
            form.PanelBlank->clear();
            lumetra::FifoWatchdog watchdog(fifo, 3s);
            form.OpenPath(file.path);
            const QString notice = file.path + " is not a regular file.";
            EXPECT_TRUE(waitFor([&] { return form.PanelBlank->text() == notice; }))
                << form.PanelBlank->text().toStdString();
            watchdog.disarm();
            EXPECT_FALSE(watchdog.fired()) << "the window blocked opening the file";
            EXPECT_TRUE(panelOfBlank(form));
            EXPECT_EQ(form.currentFile(), file.path);
        }
    }

    // Chosen in the shell list, where the user meets them.
    form.SetPreviewMode(lumetra::PreviewMode::Normal);
    form.OpenPath(makeFile("a.txt"));
    ASSERT_TRUE(waitFor([&] { return rowOf(form.list, fromLocalPath(fifo.native())) >= 0; }));
    lumetra::FifoWatchdog watchdog(fifo, 3s);
    form.list->selectRow(rowOf(form.list, fromLocalPath(fifo.native())));
    EXPECT_TRUE(waitFor([&] {
        return form.PanelBlank->text() == fromLocalPath(fifo.native()) + " is not a regular file.";
    }));
    watchdog.disarm();
    EXPECT_FALSE(watchdog.fired()) << "the window blocked opening the FIFO";
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + fromLocalPath(fifo.native()));
}

// A start-up that stopped at a data file leaves the window half set up: writing that state
// back would replace the user's settings. The history is written only when it was read.
TEST_F(MainWindowTest, StartUpStoppedByADataFileWritesNoSettingsBack) {
    const struct {
        const char* missing;
        bool historyRead;
    } cases[] = {
        {"ini/filetypes.txt", false},
        {"ini/filefilter.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        m_messages.clear();
        const std::string config =
            "[IniParas]\r\nLayout=4\r\nViewMode=2\r\nIniDir=" + files().toStdString() +
            "\r\n; kept\r\n[Other]\r\nX=1\r\n";
        writeConfig(config);
        writeLines("ini/recent.txt", {"/old/one.txt", "/old/two.txt"});
        if (c.missing == std::string("ini/filetypes.txt"))
            writeLines("ini/filefilter.txt", {"", "All files"});
        else
            writeLines("ini/filetypes.txt", {".txt", "0", "0"});
        fs::remove(home() / c.missing);
        const QString shown = makeFile("shown.txt");

        TForm1& form = start();
        ASSERT_EQ(m_messages.size(), 1);
        form.OpenPath(shown);
        close();
        m_form.reset();

        EXPECT_EQ(readBytes(home() / "ini/config.ini"), config);
        EXPECT_EQ(readBytes(home() / "ini/recent.txt"),
                  c.historyRead ? shown.toStdString() + "\r\n/old/one.txt\r\n/old/two.txt\r\n"
                                : "/old/one.txt\r\n/old/two.txt\r\n");
    }
}

// A config.ini that cannot be read is reported, the program runs on the defaults, and the file
// is left as it is at shutdown.
TEST_F(MainWindowTest, ConfigThatCannotBeReadIsReportedAndNeverReplaced) {
    static const char utf16[] = "\xFF\xFE[\0I\0n\0i\0P\0a\0r\0a\0s\0]\0\r\0\n\0";
    const std::string bytes[] = {std::string(), std::string(utf16, sizeof utf16 - 1)};
    for (const std::string& content : bytes) {
        const bool folder = content.empty();
        SCOPED_TRACE(folder ? "a folder in its place" : "UTF-16 text");
        m_messages.clear();
        fs::remove_all(home() / "ini/config.ini");
        if (folder)
            fs::create_directories(home() / "ini/config.ini/inner");
        else
            writeConfig(content);

        TForm1& form = start();
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains("config.ini")) << m_messages[0].toStdString();
        EXPECT_TRUE(form.list->gridLines()); // the defaults
        EXPECT_EQ(form.filter->currentIndex(), 0);
        close();
        m_form.reset();

        if (folder) {
            EXPECT_TRUE(fs::is_directory(home() / "ini/config.ini/inner"));
        } else {
            EXPECT_EQ(readBytes(home() / "ini/config.ini"), content);
        }
    }
}

// A relative path on the command line names a file of the folder the program was started in;
// the caption, the status bar and recent.txt show it in full. ".." goes by the names.
TEST_F(MainWindowTest, RelativeCommandLinePathIsMadeAbsolute) {
    QDir(files()).mkpath("sub/deeper");
    const QString path = makeFile("sub/a b.txt");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(files() + "/sub/deeper"));
    TForm1& form = start({"/opt/lumetra/lumetra", "../a", "b.txt"});
    QDir::setCurrent(before);
    EXPECT_EQ(form.currentFile(), path);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + path);
    EXPECT_EQ(form.StatusBar1->panelText(0), path);
    close();
    EXPECT_EQ(readBytes(home() / "ini/recent.txt"), path.toStdString() + "\r\n");
}

// An entry of the history whose folder was deleted opens nothing: the current file, the pane
// and the history stay as they were.
TEST_F(MainWindowTest, OpenOfAFileWhoseFolderIsGoneIsAbandoned) {
    const QString shown = makeFile("a.txt");
    QDir(files()).mkdir("gone");
    const QString lost = makeFile("gone/b.txt");
    writeLines("ini/recent.txt", {lost.toStdString()});
    QDir(files() + "/gone").removeRecursively();
    TForm1& form = start();
    form.OpenPath(shown);
    const QString caption = form.windowTitle();
    ASSERT_EQ(form.historyEntries(), (QStringList{shown, lost}));

    form.FileMenu->actions()[8]->trigger(); // the history entry of the deleted folder
    form.OpenPath(lost);
    EXPECT_EQ(form.currentFile(), shown);
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(form.historyEntries(), (QStringList{shown, lost}));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelRichedit);
}

// A name that is not UTF-8 is still the file's name: listed readably, shown, saved and
// reopened from the history under its own bytes, never under a look-alike.
TEST_F(MainWindowTest, NameThatIsNotUtf8KeepsItsBytes) {
    const fs::path folder = localPath(files());
    const fs::path file = folder / "caf\xE9.txt";
    ASSERT_TRUE(lumetra::writeFileAtomically(file, "hello").ok());
    const QString path = fromLocalPath(file.native());
    const QString readable = files() + QString::fromUtf8("/caf\xC3\xA9.txt");

    TForm1& form = startIn(files());
    ASSERT_EQ(form.list->itemCount(), 1);
    EXPECT_EQ(form.list->findChild<QTreeView*>()->model()->index(0, 0).data().toString(),
              QString::fromUtf8("caf\xC3\xA9.txt"));
    form.list->selectRow(0);
    EXPECT_EQ(form.currentFile(), path);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Text);
    EXPECT_TRUE(waitFor([&] { return form.PanelRichedit->richedit->toPlainText() == "hello"; }));
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + readable);
    EXPECT_EQ(form.StatusBar1->panelText(0), readable);
    EXPECT_EQ(form.StatusBar1->panelText(1), "5Bytes");

    form.PanelRichedit->richedit->setPlainText("saved");
    form.PanelRichedit->Save1->trigger();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
    EXPECT_EQ(readBytes(file), "saved\r\n");

    form.Hex1->trigger();
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Hex);
    EXPECT_EQ(form.PanelHex->hexedit->fileName(), path);
    EXPECT_EQ(form.PanelHex->hexedit->fileSize(), 7);
    form.Normal1->trigger();
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"caf\xE9.txt"}); // no look-alike made

    close();
    m_form.reset();
    EXPECT_EQ(readBytes(home() / "ini/recent.txt"), file.native() + "\r\n");

    TForm1& again = start();
    ASSERT_EQ(again.FileMenu->actions().size(), 8 + 1 + 1);
    EXPECT_EQ(again.FileMenu->actions()[7]->text(), readable);
    again.FileMenu->actions()[7]->trigger();
    EXPECT_EQ(again.currentFile(), path);
    EXPECT_TRUE(
        waitFor([&] { return again.PanelRichedit->richedit->toPlainText().trimmed() == "saved"; }));
}
