/*
 * Tests ShellTree's folder selection: selectPath opens the branches above a folder, treats other
 * spellings of a path as the same folder, refuses files, missing paths and an empty string, and a
 * mouse click selects and reports a folder. The fixture builds one/two and one/file.txt in a
 * temporary folder for each test, with a fresh tree.
 */
#include "widgets/shelltree.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ShellTreeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // mkpath creates both levels. The file is created empty by opening it for writing, as a
        // path that exists but is no folder.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("one/two"));
        QFile file(path("one/file.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    QTemporaryDir m_dir;
    // Declared after m_dir, so the tree is destroyed before the temporary folder is removed.
    ShellTree m_tree;
};

TEST_F(ShellTreeTest, SelectsAFolderAndOpensTheBranchesAboveIt) {
    QSignalSpy changed(&m_tree, &ShellTree::folderChanged);
    ASSERT_TRUE(m_tree.selectPath(path("one/two")));
    EXPECT_EQ(m_tree.selectedPath(), path("one/two"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), path("one/two"));
    // Walks parents until the invalid root index, requiring each one expanded.
    for (QModelIndex up = m_tree.currentIndex().parent(); up.isValid(); up = up.parent())
        EXPECT_TRUE(m_tree.isExpanded(up)) << up.data().toString().toStdString();

    // Selecting it again changes nothing and reports nothing.
    EXPECT_TRUE(m_tree.selectPath(path("one/two")));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ShellTreeTest, SpellingsOfTheSameFolderSelectIt) {
    for (const QString& spelling : {path("one/two/"), path("one/../one/two"), path("one//two")}) {
        SCOPED_TRACE(spelling.toStdString());
        // Reselecting "one" first makes each spelling a real change of selection.
        ASSERT_TRUE(m_tree.selectPath(path("one")));
        EXPECT_TRUE(m_tree.selectPath(spelling));
        EXPECT_EQ(m_tree.selectedPath(), path("one/two"));
    }
}

TEST_F(ShellTreeTest, PathsThatAreNoFoldersLeaveTheSelection) {
    ASSERT_TRUE(m_tree.selectPath(path("one")));
    QSignalSpy changed(&m_tree, &ShellTree::folderChanged);
    for (const QString& bad : {path("one/file.txt"), path("one/missing"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(m_tree.selectPath(bad));
        EXPECT_EQ(m_tree.selectedPath(), path("one"));
    }
    // Failed selections must not emit folderChanged at all.
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShellTreeTest, ClickingAFolderSelectsAndReportsIt) {
    m_tree.resize(400, 600);
    m_tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tree));
    ASSERT_TRUE(m_tree.selectPath(path("one/two")));
    const QModelIndex one = m_tree.currentIndex().parent();
    // Waits until the parent row is laid out, since its rect is where the click lands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_tree.visualRect(one).isValid(); }, 10000));
    QSignalSpy clicked(&m_tree, &ShellTree::folderClicked);
    QSignalSpy changed(&m_tree, &ShellTree::folderChanged);

    QTest::mouseClick(m_tree.viewport(), Qt::LeftButton, {}, m_tree.visualRect(one).center());
    EXPECT_EQ(clicked.count(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toString(), path("one"));
    EXPECT_EQ(m_tree.selectedPath(), path("one"));
}

} // namespace
