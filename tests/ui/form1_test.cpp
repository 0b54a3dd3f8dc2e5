#include "app/form1.h"
#include "app/statuspanels.h"
#include "core/config/inifile.h"
#include "core/config/linefile.h"
#include "core/io/atomicfile.h"
#include "tests/ui/mainwindowfixture.h"
#include "widgets/filerowlist.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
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

using MainWindowTest = MainWindowFixture;

namespace {

int panelOfBlank(TForm1& form) {
    return form.pcontent->currentWidget() == form.PanelBlank;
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
