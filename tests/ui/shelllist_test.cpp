/*
 * Exercises ShellList, an asynchronous folder listing, and WildcardMasks against a temporary
 * folder built fresh for each test. A fill starts with setFolder or a filter change and is awaited
 * through fillComplete, whose first argument is the row count; tests then read rows through
 * path(). Selection, activation, going up, sorting, changes on disk and undecodable names are
 * checked through itemSelected, folderActivated and fileActivated. A later request is expected to
 * supersede an earlier one, so tests wait for fillComplete before reading rows.
 */
#include "temporaryfolder.h"
#include "widgets/shelllist.h"
#include "widgets/wildcardmasks.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Milliseconds to wait for a signal or a polled condition; reaching it fails the check.
constexpr int Timeout = 10000;

// A folder with two subfolders, a folder link, five files, a dangling link and hidden items.
class ShellListTest : public testing::Test {
protected:
    // At the top level this leaves three visible folders (sub1, sub2, linkdir) and six visible
    // files counting the dangling link. The counts of 9 used throughout rely on this.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir dir(m_dir.path());
        for (const char* folder : {"sub1", "sub2", ".hiddendir"})
            ASSERT_TRUE(dir.mkdir(folder));
        for (const char* file :
             {"a.txt", "b.log", "c.TXT", "d.jpg", "noext", ".hidden", "sub1/x.txt"})
            makeFile(file);
        // linkdir points at sub2, so it is listed as a folder. dangling points at a path that does
        // not exist, so it is listed as a file.
        ASSERT_TRUE(QFile::link(path("sub2"), path("linkdir")));
        ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));
    }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    // Creates or truncates the file and writes size bytes of 'x'. The default leaves it empty, so
    // only a file made with a size differs in the size column.
    void makeFile(const QString& name, int size = 0) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }

    // Sets the folder and waits for the list to be filled; returns the reported count.
    static int fill(ShellList& list, const QString& folder) {
        // The spy exists before setFolder is called, so a fill that finishes early is still
        // caught.
        QSignalSpy filled(&list, &ShellList::fillComplete);
        list.setFolder(folder);
        // -1 marks a timeout and differs from every real count, including 0 for a folder that
        // cannot be listed.
        if (!filled.wait(Timeout))
            return -1;
        // Only the first emission's count is returned; any later fills are ignored.
        return filled.first().first().toInt();
    }

    // Linear search by full path. It returns -1 when the path is not listed, which lets tests poll
    // for a row to appear or disappear.
    static int rowOf(const ShellList& list, const QString& path) {
        for (int row = 0; row < list.itemCount(); ++row) {
            if (list.path(row) == path)
                return row;
        }
        return -1;
    }

    TemporaryFolder m_dir;
};

// Going by these cases, masks are split on ';' with spaces trimmed. A name matches when any mask
// matches the whole name regardless of case. A blank list matches everything, and "*.*" also
// matches a name without a dot.
TEST(WildcardMasks, MatchesNames) {
    struct Case {
        const char* masks;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"", "anything", true},
        {" ; ", "anything", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "A.TXT", true}, // the filter tables assume names without case
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {" *.txt ; *.log ", "b.log", true},
        {" *.txt ; *.log ", "b.logs", false},
        {"*.*", "noext", true}, // "every file", as users of the filter tables mean it
        {"*.jpg;*.*", "noext", true},
        {"a?c", "abc", true},
        {"a?c", "abbc", false},
        {"report*", "report 2024.pdf", true},
    };
    for (const Case& c : cases) {
        // The trace names the masks and the name, so a failing case can be identified.
        SCOPED_TRACE(std::string(c.masks) + " / " + c.name);
        EXPECT_EQ(WildcardMasks(c.masks).matches(c.name), c.matches);
    }
}

TEST_F(ShellListTest, CountsFollowMasksAndHiddenFolders) {
    struct Case {
        const char* masks;
        bool hideFolders;
        int count;
    };
    // Folders: sub1, sub2, linkdir. Files: a.txt, b.log, c.TXT, d.jpg, noext, dangling.
    const Case cases[] = {
        {"", false, 9},           {"", true, 6},        {" *.txt ; *.log ", false, 6},
        {"*.txt;*.log", true, 3}, {"*.none", false, 3}, // masks never hide folders
        {"*.none", true, 0},
    };
    // Worked counts: no masks gives 9 rows, or the 6 files with folders hidden. "*.txt;*.log"
    // keeps a.txt, c.TXT and b.log plus 3 folders, making 6, or 3 with folders hidden. "*.none"
    // keeps only the 3 folders.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("masks \"") + c.masks + "\" hideFolders " +
                     (c.hideFolders ? "on" : "off"));
        // Each case uses a new list, and the filters are set before the folder, so its first fill
        // already applies them.
        ShellList list;
        list.setNameMasks(c.masks);
        list.setHideFolders(c.hideFolders);
        EXPECT_EQ(fill(list, m_dir.path()), c.count);
        EXPECT_EQ(list.itemCount(), c.count);
    }
}

TEST_F(ShellListTest, FilterChangesRefillTheList) {
    ShellList list;
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    // Each takeFirst removes the emission just awaited, so the next wait and check see only the
    // next fill.
    QSignalSpy filled(&list, &ShellList::fillComplete);

    // A mask change alone refills the same folder: "*.jpg" keeps d.jpg and the 3 folders, 4 rows.
    list.setNameMasks("*.jpg");
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(filled.takeFirst().first().toInt(), 4);

    // Hiding folders leaves only d.jpg. Nothing was selected, so the selection stays empty.
    list.setHideFolders(true);
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(filled.takeFirst().first().toInt(), 1);
    EXPECT_EQ(list.selectedPaths(), QStringList());

    // An empty mask matches every name, and with folders still hidden the 6 files come back.
    list.setNameMasks(QString());
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(filled.takeFirst().first().toInt(), 6);
}

TEST_F(ShellListTest, OnlyTheLatestRequestIsShown) {
    ShellList list;
    QSignalSpy filled(&list, &ShellList::fillComplete);
    // Two folders are requested back to back. Only sub1's fill is expected to arrive, with its
    // single file x.txt.
    list.setFolder(m_dir.path());
    list.setFolder(path("sub1"));
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_FALSE(filled.wait(300)); // the superseded folder reports nothing
    ASSERT_EQ(filled.count(), 1);
    EXPECT_EQ(filled.takeFirst().first().toInt(), 1);
    EXPECT_EQ(list.path(0), path("sub1/x.txt"));

    // A new sort order right after a filter change must not swallow the refill.
    list.setNameMasks("*.none");
    // The sort is changed right after the mask change, yet the awaited fill must still apply the
    // mask. It reports 0 rows because sub1 has no folder and no name matching "*.none".
    list.findChild<QTreeView*>()->sortByColumn(1, Qt::DescendingOrder);
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(filled.takeFirst().first().toInt(), 0);
    EXPECT_EQ(list.itemCount(), 0);
}

TEST_F(ShellListTest, FoldersComeFirstInEveryOrder) {
    // With big.bin the top level has 10 rows, and every other file is empty.
    makeFile("big.bin", 5000);
    ShellList list;
    ASSERT_EQ(fill(list, m_dir.path()), 10);
    auto* view = list.findChild<QTreeView*>();
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        SCOPED_TRACE(order == Qt::AscendingOrder ? "ascending" : "descending");
        // A sort change is awaited through the model's modelReset, not through fillComplete.
        QSignalSpy sorted(view->model(), &QAbstractItemModel::modelReset);
        view->sortByColumn(1, order);
        ASSERT_TRUE(sorted.wait(Timeout));
        QStringList names;
        for (int row = 0; row < list.itemCount(); ++row)
            names.append(QFileInfo(list.path(row)).fileName());
        // The first three rows must be the three folders, in any order, for either direction.
        EXPECT_EQ(QSet<QString>(names.begin(), names.begin() + 3),
                  (QSet<QString>{"sub1", "sub2", "linkdir"}));
        // Only big.bin has a size: it is first of the files descending, last ascending.
        EXPECT_EQ(names.indexOf("big.bin"), order == Qt::DescendingOrder ? 3 : 9);
    }
}

TEST_F(ShellListTest, SelectingARowGivesItsPath) {
    ShellList list;
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    QSignalSpy selected(&list, &ShellList::itemSelected);
    const int row = rowOf(list, path("b.log"));
    ASSERT_GE(row, 0);

    // selectRow makes the row the only selection and emits itemSelected once. The row holds a
    // single file, so singleSelectedFile names it.
    list.selectRow(row);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(list.selectedPaths(), QStringList{path("b.log")});
    EXPECT_EQ(list.singleSelectedFile(), path("b.log"));
    EXPECT_EQ(list.firstSelectedRow(), row);

    // Selecting the row already selected is reported again: "next" on a one-item list.
    list.selectRow(row);
    EXPECT_EQ(selected.count(), 2);

    list.clearSelection();
    EXPECT_EQ(selected.count(), 2); // deselection stays quiet
    EXPECT_EQ(list.firstSelectedRow(), -1);
    EXPECT_EQ(list.singleSelectedFile(), QString());

    // Rows out of range, one past the end and -1, are ignored: there is no signal and still no
    // selection.
    list.selectRow(list.itemCount());
    list.selectRow(-1);
    EXPECT_EQ(selected.count(), 2);
    EXPECT_EQ(list.firstSelectedRow(), -1);
}

TEST_F(ShellListTest, AFolderIsNoSingleSelectedFile) {
    ShellList list;
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    // With sub1 selected alone, the item is flagged isFolder. singleSelectedFile gives an empty
    // string, because it names only a file.
    list.selectRow(rowOf(list, path("sub1")));
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_TRUE(list.selectedItems().first().isFolder);
    EXPECT_EQ(list.singleSelectedFile(), QString());
}

TEST_F(ShellListTest, ExtendedSelectionIsInViewOrder) {
    ShellList list;
    // The list is given a size and shown, so visualRect gives real positions for the mouse click.
    list.resize(600, 400);
    list.show();
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    auto* view = list.findChild<QTreeView*>();
    // Row 5 is selected before the spy exists, so only the Ctrl+click is counted.
    list.selectRow(5);
    QSignalSpy selected(&list, &ShellList::itemSelected);
    const QModelIndex second = view->model()->index(2, 0);
    // Ctrl+click adds row 2 and keeps row 5. selectedPaths lists rows top to bottom, and
    // firstSelectedRow is 2 even though row 2 was picked second. With two items there is no single
    // selected file.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(second).center());
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(list.selectedPaths(), (QStringList{list.path(2), list.path(5)}));
    EXPECT_EQ(list.firstSelectedRow(), 2);
    EXPECT_EQ(list.singleSelectedFile(), QString());
}

TEST_F(ShellListTest, GoUpShowsTheParentWithTheFolderLeftSelected) {
    ShellList list;
    ASSERT_EQ(fill(list, path("sub1")), 1);
    QSignalSpy activated(&list, &ShellList::folderActivated);
    QSignalSpy filled(&list, &ShellList::fillComplete);
    QSignalSpy selected(&list, &ShellList::itemSelected);

    // goUp emits folderActivated with the parent and changes folder() right away, before the
    // refill finishes. After the fill, the folder just left (sub1) is selected without emitting
    // itemSelected.
    list.goUp();
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toString(), m_dir.path());
    EXPECT_EQ(list.folder(), m_dir.path());
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(list.selectedPaths(), QStringList{path("sub1")});
    EXPECT_EQ(selected.count(), 0);

    // The window makes the tree follow and sets the same folder again: no second fill.
    list.setFolder(m_dir.path() + "/");
    EXPECT_FALSE(filled.wait(300));
}

TEST_F(ShellListTest, GoUpStopsAtTheRoot) {
    ShellList list;
    ASSERT_GT(fill(list, "/"), 0);
    QSignalSpy activated(&list, &ShellList::folderActivated);
    // At "/" goUp does nothing: it emits no signal and the folder stays the root.
    list.goUp();
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(list.folder(), "/");
    // Paths below the root have a single slash.
    EXPECT_TRUE(list.path(0).startsWith(u'/'));
    EXPECT_FALSE(list.path(0).startsWith(u"//"));
}

TEST_F(ShellListTest, ActivatingAFolderEntersItAndAFileReportsIt) {
    ShellList list;
    list.resize(600, 400);
    list.show();
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    auto* view = list.findChild<QTreeView*>();

    // Return on a selected file emits fileActivated with that file's path.
    list.selectRow(rowOf(list, path("a.txt")));
    QSignalSpy opened(&list, &ShellList::fileActivated);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toString(), path("a.txt"));

    QSignalSpy activated(&list, &ShellList::folderActivated);
    QSignalSpy filled(&list, &ShellList::fillComplete);
    // linkdir is the link to sub2, so this checks which path activation reports.
    const QModelIndex folder = view->model()->index(rowOf(list, path("linkdir")), 0);
    const QPoint center = view->visualRect(folder).center();
    // A double-click arrives after the press of its first click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, center);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, center);
    // The double-click emits folderActivated exactly once, and the earlier Return remains the only
    // fileActivated.
    ASSERT_EQ(activated.count(), 1);
    // A folder reached through a link keeps the path it was reached by.
    EXPECT_EQ(activated.first().first().toString(), path("linkdir"));
    ASSERT_TRUE(filled.wait(Timeout));
    EXPECT_EQ(list.folder(), path("linkdir"));
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(ShellListTest, ChangesOnDiskShowUpAndKeepTheSelection) {
    ShellList list;
    ASSERT_EQ(fill(list, m_dir.path()), 9);
    list.selectRow(rowOf(list, path("b.log")));
    QSignalSpy selected(&list, &ShellList::itemSelected);
    QSignalSpy filled(&list, &ShellList::fillComplete);

    makeFile("0first.txt"); // sorts above the selection, which must follow its item
    // No fill is requested here. The list must notice the new file by itself, and the wait polls
    // until its row exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(list, path("0first.txt")) >= 0; }, Timeout));
    // The last fill reports the new total of 10. The selection moves with b.log to its new row
    // without emitting itemSelected.
    EXPECT_EQ(filled.last().first().toInt(), 10);
    EXPECT_EQ(list.selectedPaths(), QStringList{path("b.log")});
    EXPECT_EQ(list.firstSelectedRow(), rowOf(list, path("b.log")));
    EXPECT_EQ(selected.count(), 0);

    // Deleting a file on disk removes its row, leaving 9 again.
    ASSERT_TRUE(QFile::remove(path("a.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(list, path("a.txt")) < 0; }, Timeout));
    EXPECT_EQ(list.itemCount(), 9);
}

TEST_F(ShellListTest, FoldersThatCannotBeListedGiveAnEmptyList) {
    // A missing path and a path that names a file both complete with 0 rows and no selection, not
    // with the -1 of a timeout.
    for (const QString& folder : {path("missing"), path("a.txt")}) {
        SCOPED_TRACE(folder.toStdString());
        ShellList list;
        EXPECT_EQ(fill(list, folder), 0);
        EXPECT_EQ(list.itemCount(), 0);
        EXPECT_EQ(list.firstSelectedRow(), -1);
    }
}

TEST_F(ShellListTest, NamesThatAreNotUtf8AreListed) {
    // Bytes 0xff and 0xfe are not valid UTF-8. POSIX open creates the file from the raw bytes, so
    // Qt's name conversion plays no part in creating it.
    const QByteArray rawFile = QFile::encodeName(m_dir.path()) + "/bad\xff\xfe name.txt";
    const int fd = ::open(rawFile.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    ShellList list;
    list.resize(600, 400);
    list.show();
    // The extra file brings the top level to 10 rows.
    ASSERT_EQ(fill(list, m_dir.path()), 10);
    for (const ShellList::ViewStyle style :
         {ShellList::Details, ShellList::List, ShellList::LargeIcons, ShellList::SmallIcons,
          ShellList::Thumbnails}) {
        // Each view style is switched on in turn before painting, so every style must cope with
        // the undecodable name.
        list.setViewStyle(style);
        list.grab(); // paints every visible row: name, size, type, date and icon
    }
    int bad = -1;
    // The row is found by the ASCII tail of its name, because the decoded form of the invalid
    // bytes is never compared.
    for (int row = 0; row < list.itemCount(); ++row) {
        if (list.path(row).contains(u"name.txt"))
            bad = row;
    }
    ASSERT_GE(bad, 0);
    list.selectRow(bad);
    // The selected path must still end with the readable part of the name.
    EXPECT_TRUE(list.singleSelectedFile().endsWith(u" name.txt"));
}

} // namespace
