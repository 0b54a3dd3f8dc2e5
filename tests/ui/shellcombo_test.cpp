/*
 * Checks ShellCombo on its own: the places it lists when built, how setCurrentFolder shows a
 * folder without emitting folderChosen, and how a keyboard move to another entry emits
 * folderChosen with that entry's path. Each entry keeps its folder path in its item data; its text
 * is only the folder's name.
 */
#include "widgets/shellcombo.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads the item data of every entry in order, because that is where the path is kept; comparing
// texts would compare only folder names.
QStringList paths(const ShellCombo& combo) {
    QStringList result;
    for (int index = 0; index < combo.count(); ++index)
        result.append(combo.itemData(index).toString());
    return result;
}

TEST(ShellCombo, ListsHomeAndTheRoot) {
    ShellCombo combo;
    const QStringList places = paths(combo);
    ASSERT_GE(places.size(), 2);
    EXPECT_EQ(places.at(0), QDir::homePath());
    EXPECT_EQ(places.at(1), "/");
    EXPECT_EQ(places.count("/"), 1); // the root volume is not listed twice
    for (const QString& place : places)
        EXPECT_TRUE(QFileInfo(place).isDir()) << place.toStdString();
}

TEST(ShellCombo, ShowsTheCurrentFolderWithoutReportingIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("inner"));
    ShellCombo combo;
    const int places = combo.count();
    QSignalSpy chosen(&combo, &ShellCombo::folderChosen);

    combo.setCurrentFolder(dir.path());
    EXPECT_EQ(combo.currentData().toString(), dir.path());
    EXPECT_EQ(combo.currentText(), QFileInfo(dir.path()).fileName());
    // Each folder replaces the last one; a place is shown by its own entry.
    combo.setCurrentFolder(dir.path() + "/inner/");
    // The trailing slash is dropped, so ".../inner/" is stored as ".../inner". It replaces the
    // entry added for the temporary folder, so the count stays one above the places.
    EXPECT_EQ(combo.currentData().toString(), dir.path() + "/inner");
    EXPECT_EQ(combo.count(), places + 1);
    // The root matches the second place, so the combo selects that entry and the added entry goes
    // away. The count falls back to what construction gave, and none of these calls emitted
    // folderChosen.
    combo.setCurrentFolder("/");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.count(), places);
    EXPECT_EQ(chosen.count(), 0);
}

TEST(ShellCombo, PickingAnEntryReportsItsFolder) {
    ShellCombo combo;
    combo.setCurrentFolder(QDir::homePath());
    QSignalSpy chosen(&combo, &ShellCombo::folderChosen);
    // Home is at index 0, so Down moves to index 1, the root. A change the user makes is the only
    // kind that emits folderChosen.
    QTest::keyClick(&combo, Qt::Key_Down);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), "/");
}

} // namespace
