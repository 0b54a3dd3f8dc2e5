#include "app/form1.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"

#include <QAction>
#include <QSplitter>
#include <QStackedWidget>

namespace {

// The sizes the arrangements give a block; everything else keeps what the user dragged.
constexpr int TreeHeight = 200;
constexpr int FileListsHeight = 200;
constexpr int FileListsWidth = 228;

// Puts the widgets into the splitter in this order; widgets of the splitter not named stay
// after them.
void arrange(QSplitter* splitter, std::initializer_list<QWidget*> widgets) {
    int index = 0;
    for (QWidget* widget : widgets)
        splitter->insertWidget(index++, widget);
}

// Gives the block at index sized (0 or 1) its size and the rest of the splitter to the other
// block, which keeps the extra space when the window grows.
void sizeBlock(QSplitter* splitter, int sized, int size) {
    int total = 0;
    for (int part : splitter->sizes())
        total += part;
    if (total <= size)
        total = size + 1000;
    const int filling = 1 - sized;
    QList<int> sizes(2);
    sizes[sized] = size;
    sizes[filling] = total - size;
    splitter->setSizes(sizes);
    splitter->setStretchFactor(sized, 0);
    splitter->setStretchFactor(filling, 1);
}

} // namespace

void TForm1::SetLayout(int n) {
    if (n == CurrentLayout)
        return;
    const int before = CurrentLayout;
    CurrentLayout = n;
    if (n < 1 || n > 7)
        return;
    // The column of tree and lists keeps the width the user gave it, on whichever side it is.
    if (before != 0 && PanelLeft->isVisible())
        m_sideColumnWidth = PanelLeft->width();
    const int side = m_sideColumnWidth;
    switch (n) {
    case 1:
        arrange(Splitter1, {PanelLeft, PanelRight});
        PanelLeft->show();
        arrange(Splitter2, {tree, PanelRightTop});
        PanelRightTop->show();
        tree->show();
        sizeBlock(Splitter2, 0, TreeHeight);
        sizeBlock(Splitter1, 0, side);
        break;
    case 2:
        arrange(Splitter1, {PanelLeft, PanelRight});
        tree->show();
        PanelLeft->show();
        sizeBlock(Splitter1, 0, side);
        Splitter3->setOrientation(Qt::Vertical);
        arrange(Splitter3, {PanelRightTop, pcontent});
        PanelRightTop->show();
        sizeBlock(Splitter3, 0, FileListsHeight);
        break;
    case 3:
        arrange(Splitter1, {PanelLeft, PanelRight});
        PanelLeft->show();
        sizeBlock(Splitter1, 0, side);
        arrange(Splitter2, {tree, PanelRightTop});
        PanelRightTop->show();
        tree->hide();
        break;
    case 4:
        arrange(Splitter1, {PanelLeft, PanelRight});
        PanelLeft->hide();
        Splitter3->setOrientation(Qt::Vertical);
        arrange(Splitter3, {PanelRightTop, pcontent});
        PanelRightTop->show();
        sizeBlock(Splitter3, 0, FileListsHeight);
        break;
    case 5:
        arrange(Splitter1, {PanelLeft, PanelRight});
        PanelLeft->hide();
        PanelRightTop->hide();
        break;
    case 6:
        arrange(Splitter1, {PanelLeft, PanelRight});
        PanelLeft->show();
        sizeBlock(Splitter1, 0, side);
        Splitter3->setOrientation(Qt::Horizontal);
        arrange(Splitter3, {PanelRightTop, pcontent});
        PanelRightTop->show();
        sizeBlock(Splitter3, 0, FileListsWidth);
        tree->show();
        break;
    case 7:
        arrange(Splitter1, {PanelRight, PanelLeft});
        sizeBlock(Splitter1, 1, side);
        PanelLeft->show();
        arrange(Splitter2, {tree, PanelRightTop});
        PanelRightTop->show();
        tree->show();
        sizeBlock(Splitter2, 0, TreeHeight);
        break;
    }
    menuL[n - 1]->setChecked(true);
    menuV[n - 1]->setChecked(true);
}

void TForm1::layoutClick() {
    SetLayout(CurrentLayout % 7 + 1);
}

void TForm1::SetViewMode(int n) {
    if (n == CurrentViewMode)
        return;
    CurrentViewMode = n;
    if (n < 1 || n > 5)
        return;
    list->setViewStyle(static_cast<ShellList::ViewStyle>(n - 1));
    for (const auto* items : {&menuPP, &menuVV, &ShellPP})
        (*items)[n - 1]->setChecked(true);
}

void TForm1::bviewtypeClick() {
    SetViewMode(CurrentViewMode % 5 + 1);
}
