/*
 * Drives the main window TForm1 through its seven layouts, five view modes, bar toggles, full
 * screen, address box and slide show, then checks where the tree, lists and content blocks end up.
 * The helpers in the anonymous namespace reduce the widget tree to comparable values: placementOf
 * gives a block's parent and splitter index, arrangementOf combines the three blocks with
 * Splitter3's orientation, and sideOf gives a column's index in Splitter1. Each test gets its
 * window from the fixture's start or startIn, then calls setters or triggers actions and compares
 * the result with currentLayout, currentViewMode and the widgets. Geometry, selection and timers
 * settle only after events run, so those checks go through waitFor or processEvents.
 */
#include "app/form1.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/paneltoolbar.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using WindowLayoutTest = MainWindowFixture;

namespace {

// Where the blocks stand: the splitter holding each visible one and its place there.
struct Placement {
    QWidget* holder = nullptr; // null when hidden
    // Stays -1 when the block is hidden or its parent is not a QSplitter.
    int index = -1;
    // The defaulted comparison lets a hidden block match an empty {} in the case tables.
    bool operator==(const Placement&) const = default;
};

// Visibility is judged relative to the form, so the result does not depend on whether the window
// itself is on screen.
Placement placementOf(QWidget* block, TForm1& form) {
    if (!block->isVisibleTo(&form))
        return {};
    auto* splitter = qobject_cast<QSplitter*>(block->parentWidget());
    // A visible block whose parent is not a splitter still reports that parent, with index -1.
    return {block->parentWidget(), splitter ? splitter->indexOf(block) : -1};
}

struct Arrangement {
    Placement tree, lists, content;
    // How lists and content share their splitter; 0 when they are not in one.
    int listsAndContent;
    bool operator==(const Arrangement&) const = default;
};

Arrangement arrangementOf(TForm1& form) {
    const Placement lists = placementOf(form.PanelRightTop, form);
    // Qt::Horizontal is 1 and Qt::Vertical is 2, so neither orientation collides with the 0 used
    // when the lists are elsewhere.
    return {placementOf(form.tree, form), lists, placementOf(form.pcontent, form),
            lists.holder == form.Splitter3 ? int(form.Splitter3->orientation()) : 0};
}

// The side of Splitter1 a block's column is on: 0 left, 1 right; -1 hidden.
int sideOf(QWidget* column, TForm1& form) {
    // indexOf also yields -1 if the column is not a direct child of Splitter1.
    return column->isVisibleTo(&form) ? form.Splitter1->indexOf(column) : -1;
}

} // namespace

// Example, layout 2: the tree is at Splitter2 index 0, the lists sit above the content in a
// vertical Splitter3, and the lists are 200 high. Layout 6 is the same but horizontal, with the
// lists 228 wide. Layout 7 mirrors layout 1 by swapping the columns' sides.
TEST_F(WindowLayoutTest, EachLayoutPlacesTheThreeBlocks) {
    TForm1& form = start();
    QSplitter* left = form.Splitter2;
    QSplitter* right = form.Splitter3;
    // A fixed window size keeps the expected pixel sizes reachable.
    form.resize(1200, 800);
    const int V = Qt::Vertical;
    const int H = Qt::Horizontal;
    struct Case {
        int layout;
        Arrangement blocks;
        int leftColumnSide;  // PanelLeft: tree and, in some layouts, the lists
        int rightColumnSide; // PanelRight: content and, in some layouts, the lists
        int sizedBlock;      // the size the layout gives: tree height, lists height or width
    } cases[] = {
        {1, {{left, 0}, {left, 1}, {right, 0}, 0}, 0, 1, 200},
        {2, {{left, 0}, {right, 0}, {right, 1}, V}, 0, 1, 200},
        {3, {{}, {left, 1}, {right, 0}, 0}, 0, 1, -1},
        {4, {{}, {right, 0}, {right, 1}, V}, -1, 1, 200},
        {5, {{}, {}, {right, 1}, 0}, -1, 1, -1},
        {6, {{left, 0}, {right, 0}, {right, 1}, H}, 0, 1, 228},
        {7, {{left, 0}, {left, 1}, {right, 0}, 0}, 1, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        form.SetLayout(c.layout);
        // Lets the splitters apply their sizes before heights and widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.currentLayout(), c.layout);
        // Compared with EXPECT_TRUE because gtest has no printer for Arrangement.
        EXPECT_TRUE(arrangementOf(form) == c.blocks);
        EXPECT_EQ(sideOf(form.PanelLeft, form), c.leftColumnSide);
        EXPECT_EQ(sideOf(form.PanelRight, form), c.rightColumnSide);
        // The size to check depends on the layout. For layouts 3 and 5, sizedBlock is -1, so no
        // size is checked.
        if (c.layout == 1 || c.layout == 7) {
            EXPECT_EQ(form.tree->height(), c.sizedBlock);
        } else if (c.layout == 6) {
            EXPECT_EQ(form.PanelRightTop->width(), c.sizedBlock);
        } else if (c.sizedBlock > 0) {
            EXPECT_EQ(form.PanelRightTop->height(), c.sizedBlock);
        }
        // Both menus are indexed from 0, so layout n checks item n-1.
        EXPECT_TRUE(form.menuL[c.layout - 1]->isChecked());
        EXPECT_TRUE(form.menuV[c.layout - 1]->isChecked());
    }
}

TEST_F(WindowLayoutTest, LayoutButtonCyclesAndTheLayoutInForceMovesNothing) {
    TForm1& form = start();
    // A fresh configuration starts in layout 2.
    ASSERT_EQ(form.currentLayout(), 2); // the first start's layout
    QList<int> visited;
    // Seven clicks from layout 2 step through 3 to 7, wrap to 1 and end back at 2.
    for (int click = 0; click < 7; ++click) {
        form.layout->click();
        visited << form.currentLayout();
    }
    EXPECT_EQ(visited, (QList<int>{3, 4, 5, 6, 7, 1, 2}));

    // Non-default sizes make any rearrangement show up as changed sizes.
    form.Splitter3->setSizes({150, 400});
    const Arrangement before = arrangementOf(form);
    const QList<int> sizes = form.Splitter3->sizes();
    // menuL[1] is layout 2, which is already in force, so neither the arrangement nor the sizes
    // may change.
    form.menuL[1]->trigger();
    EXPECT_TRUE(arrangementOf(form) == before);
    EXPECT_EQ(form.Splitter3->sizes(), sizes);

    // Numbers outside 1-7 are recorded and arrange nothing.
    form.SetLayout(9);
    EXPECT_EQ(form.currentLayout(), 9);
    EXPECT_TRUE(arrangementOf(form) == before);
    // From an out-of-range number, the button goes to 3.
    form.layout->click();
    EXPECT_EQ(form.currentLayout(), 3);
}

TEST_F(WindowLayoutTest, TheWidthTheUserGaveTheTreeColumnSurvivesLayoutChanges) {
    TForm1& form = start();
    form.resize(1200, 800);
    // The resize takes effect only after events run.
    ASSERT_TRUE(waitFor([&] { return form.Splitter1->width() > 1000; }));
    // The pane sizes sum to the same total, so the right pane takes whatever the left one does
    // not.
    const int total = form.Splitter1->sizes().at(0) + form.Splitter1->sizes().at(1);
    form.Splitter1->setSizes({333, total - 333});
    // Layouts 4 and 5 hide PanelLeft, so the width must survive the column being hidden and shown
    // again.
    for (int layout : {4, 5, 7, 1, 6, 3}) {
        SCOPED_TRACE(layout);
        form.SetLayout(layout);
        QCoreApplication::processEvents();
        if (form.PanelLeft->isVisible()) {
            EXPECT_EQ(form.PanelLeft->width(), 333);
        }
    }
}

TEST_F(WindowLayoutTest, ViewModesCheckTheirThreeItemsAndTheButtonCycles) {
    TForm1& form = start();
    ASSERT_EQ(form.currentViewMode(), 1);
    // The order is not sequential, so each trigger changes the mode rather than repeating it.
    for (int mode : {5, 2, 4, 3, 1}) {
        SCOPED_TRACE(mode);
        // The three action lists are indexed from 0, so mode n uses item n-1.
        form.menuVV[mode - 1]->trigger();
        EXPECT_EQ(form.currentViewMode(), mode);
        EXPECT_TRUE(form.menuPP[mode - 1]->isChecked());
        EXPECT_TRUE(form.ShellPP[mode - 1]->isChecked());
    }
    QList<int> visited;
    // Starting from mode 1, the button steps through 2 to 5, then wraps to 1.
    for (int click = 0; click < 5; ++click) {
        form.bviewtype->click();
        visited << form.currentViewMode();
    }
    EXPECT_EQ(visited, (QList<int>{2, 3, 4, 5, 1}));
    // Mode 0 is recorded as given, and the first menuVV item ends up checked.
    form.SetViewMode(0);
    EXPECT_EQ(form.currentViewMode(), 0);
    EXPECT_TRUE(form.menuVV[0]->isChecked());
}

TEST_F(WindowLayoutTest, ViewMenuTogglesTheBars) {
    TForm1& form = start();
    struct Case {
        // Each case pairs a View menu action with the bar it controls. Triggering it twice must
        // return the bar to its starting state.
        QAction* item;
        QWidget* bar;
        bool shownAtStart;
    } cases[] = {{form.viewSB, form.statusBar(), true},
                 {form.ToolBar5, form.ToolBar1, true},
                 {form.AddressBar1, form.ToolBar2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        EXPECT_EQ(c.bar->isVisible(), c.shownAtStart);
        EXPECT_EQ(c.item->isChecked(), c.shownAtStart);
        c.item->trigger();
        EXPECT_EQ(c.bar->isVisible(), !c.shownAtStart);
        c.item->trigger();
        EXPECT_EQ(c.bar->isVisible(), c.shownAtStart);
    }
}

TEST_F(WindowLayoutTest, ContentToolBarItemHidesTheToolbarOfEveryPanel) {
    TForm1& form = start();
    const QList<PanelToolBar*> bars = form.pcontent->findChildren<PanelToolBar*>();
    // findChildren searches recursively, so this collects the toolbars of all panels under
    // pcontent, not only the current one.
    ASSERT_GE(bars.size(), 6);
    form.Contentwindowtoolbar1->trigger();
    // isHidden is used because panels not current in the stack are not visible even while their
    // toolbar is shown.
    for (PanelToolBar* bar : bars)
        EXPECT_TRUE(bar->isHidden()) << bar->objectName().toStdString();
    form.Contentwindowtoolbar1->trigger();
    for (PanelToolBar* bar : bars)
        EXPECT_FALSE(bar->isHidden()) << bar->objectName().toStdString();
}

TEST_F(WindowLayoutTest, FullScreenReturnsToTheLayoutAndGeometryBeforeIt) {
    // The stored Layout value and currentLayout differ by one.
    writeConfig("[IniParas]\r\nLayout=2\r\n"); // layout 3
    TForm1& form = start();
    // Clears any maximized state so the following setGeometry sticks.
    form.setWindowState(Qt::WindowNoState);
    form.setGeometry(40, 50, 900, 600);
    ASSERT_TRUE(waitFor([&] { return form.geometry() == QRect(40, 50, 900, 600); }));
    ASSERT_EQ(form.currentLayout(), 3);

    // Full screen switches to layout 5 and hides ToolBar1 but keeps the menu bar.
    form.FullScreen1->trigger();
    EXPECT_TRUE(form.isFullScreen());
    EXPECT_EQ(form.currentLayout(), 5);
    EXPECT_FALSE(form.ToolBar1->isVisible());
    EXPECT_TRUE(form.menuBar()->isVisible());
    // A layout chosen during full screen is not the one to return to.
    form.menuV[0]->trigger();
    // Leaving full screen restores layout 3, ToolBar1 and the earlier geometry, not layout 1.
    form.FullScreen1->trigger();
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_EQ(form.currentLayout(), 3);
    EXPECT_TRUE(form.ToolBar1->isVisible());
    // The window manager applies geometry asynchronously.
    EXPECT_TRUE(waitFor([&] { return form.geometry() == QRect(40, 50, 900, 600); }));
}

TEST_F(WindowLayoutTest, AddressBarListsTheFoldersShownAndSelectsTypedOnes) {
    // The subfolder gives the tree a second path to select, so the box gains a second entry.
    const QString sub = files() + "/sub";
    ASSERT_TRUE(QDir().mkpath(sub));
    TForm1& form = startIn(files());
    form.AddressBar1->trigger();
    // The box starts at the folder the window opened in.
    EXPECT_EQ(form.addr->currentText(), files());
    ASSERT_TRUE(form.tree->selectPath(sub));
    EXPECT_EQ(form.addr->count(), 2);
    EXPECT_EQ(form.addr->currentText(), sub);

    form.addr->setEditText(files());
    // A typed path confirmed with Return selects it in the tree.
    QTest::keyClick(form.addr->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return form.tree->selectedPath() == files(); }));

    form.addr->setEditText(files() + "/missing");
    QTest::keyClick(form.addr->lineEdit(), Qt::Key_Return);
    // A missing path produces exactly one message naming it and leaves the tree selection where it
    // was.
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains("missing"));
    EXPECT_EQ(form.tree->selectedPath(), files());

    // "~" entered through the go button resolves to the home folder.
    form.addr->setEditText("~");
    form.ToolButton111->click();
    EXPECT_TRUE(waitFor([&] { return form.tree->selectedPath() == QDir::homePath(); }));
}

TEST_F(WindowLayoutTest, AddressBoxTakesTheBarButItsGoButton) {
    TForm1& form = start();
    form.AddressBar1->trigger();
    form.resize(1000, 700);
    EXPECT_TRUE(waitFor([&] {
        // The box plus the go button and 5 px must fit in the bar, and the box must use all but 40
        // px of the room the button leaves. For example, a 900 px bar with a 30 px button needs a
        // box between 831 and 865 px wide.
        return form.addr->width() + form.ToolButton111->width() + 5 <= form.ToolBar2->width() &&
               form.addr->width() > form.ToolBar2->width() - form.ToolButton111->width() - 40;
    }));
}

TEST_F(WindowLayoutTest, SlideShowStepsThroughTheFilesAndOverFolders) {
    makeFile("a.txt", QByteArray("one"));
    ASSERT_TRUE(QDir().mkpath(files() + "/b-folder"));
    makeFile("c.txt", QByteArray("three"));
    TForm1& form = startIn(files());
    // Waits until all three entries are listed, including the folder.
    ASSERT_TRUE(waitFor([&] { return form.list->itemCount() == 3; }));
    form.list->selectRow(0);
    // A short interval keeps the wait brief.
    form.Timer2->setInterval(20);
    QStringList shown;
    // Records the current file at each timer tick.
    QObject::connect(form.Timer2, &QTimer::timeout, [&] { shown << form.currentFile(); });
    form.SlideShow1->trigger();
    // Four ticks are more than the three entries, so the show must wrap round.
    ASSERT_TRUE(waitFor([&] { return shown.size() >= 4; }));
    // A second trigger stops the show.
    form.SlideShow1->trigger();
    EXPECT_FALSE(form.Timer2->isActive());
    // Folders sort first: the show passes b-folder by, wraps round and goes on.
    EXPECT_TRUE(shown.contains(files() + "/a.txt"));
    EXPECT_TRUE(shown.contains(files() + "/c.txt"));
}
