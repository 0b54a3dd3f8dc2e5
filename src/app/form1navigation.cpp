#include "app/form1.h"
#include "core/dispatch/liststep.h"
#include "widgets/filerowlist.h"
#include "widgets/shellcombo.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

enum Tab { FileListTab = 0, FoundFilesTab = 1, MarkedFilesTab = 2 };

template <class List> void stepList(List* list, bool forward) {
    const int count = list->itemCount();
    if (count == 0)
        return;
    const int selected = list->firstSelectedRow();
    list->clearSelection();
    list->selectRow(forward ? lumetra::nextItemIndex(selected, count)
                            : lumetra::previousItemIndex(selected, count));
}

} // namespace

void TForm1::listSelectItem() {
    // Only a single file is shown: a folder or a multiple selection leaves the current file.
    const QString file = list->singleSelectedFile();
    if (file.isEmpty())
        return;
    m_currentFile = file;
    PreviewCurrentFile();
}

void TForm1::slistSelectItem() {
    m_currentFile = slist->firstSelectedCaption();
    PreviewCurrentFile();
}

void TForm1::selectedlistSelectItem() {
    m_currentFile = selectedlist->firstSelectedCaption();
    PreviewCurrentFile();
}

void TForm1::treeChange(const QString& folder) {
    PageControl1->setCurrentIndex(FileListTab);
    list->setFolder(folder);
    PTShellCombo1->setCurrentFolder(folder);
}

void TForm1::treeClick() {
    PageControl1->setCurrentIndex(FileListTab);
}

void TForm1::upClick() {
    list->goUp();
}

void TForm1::listFillComplete(int itemCount) {
    SetStatusPanel(6, QString::number(itemCount) + "Files");
}

void TForm1::filterSelect(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= FilterTable.entryCount())
        return;
    applyFilterMask(QString::fromStdString(FilterTable.mask(index)));
}

void TForm1::applyFilterMask(const QString& mask) {
    // The list refills in the background; its fill-complete event updates the count.
    list->setNameMasks(mask);
}

void TForm1::bnextClick() {
    stepActiveList(true);
}

void TForm1::bprevClick() {
    stepActiveList(false);
}

void TForm1::stepActiveList(bool forward) {
    switch (PageControl1->currentIndex()) {
    case FileListTab:
        stepList(list, forward);
        break;
    case FoundFilesTab:
        stepList(slist, forward);
        break;
    case MarkedFilesTab:
        stepList(selectedlist, forward);
        break;
    }
}
