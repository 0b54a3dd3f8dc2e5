#include "app/form1.h"
#include "app/nonregularfile.h"
#include "core/dispatch/classify.h"
#include "core/dispatch/liststep.h"
#include "loaders/localpath.h"
#include "viewers/image/imagepanel.h"
#include "widgets/filerowlist.h"
#include "widgets/shellcombo.h"
#include "widgets/shelllist.h"
#include "widgets/shelltree.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

enum Tab { FileListTab = 0, FoundFilesTab = 1, MarkedFilesTab = 2 };

int stepIndex(int selected, int count, bool forward) {
    return forward ? lumetra::nextItemIndex(selected, count)
                   : lumetra::previousItemIndex(selected, count);
}

// Selects the next or previous row and gives the row after it in the same direction, the
// one the user is likely to want next; -1 when the list is empty.
template <class List> int stepList(List* list, bool forward) {
    const int count = list->itemCount();
    if (count == 0)
        return -1;
    const int selected = stepIndex(list->firstSelectedRow(), count, forward);
    list->clearSelection();
    list->selectRow(selected);
    return stepIndex(selected, count, forward);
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
    AddAddressEntry(folder);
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
    QString following;
    switch (PageControl1->currentIndex()) {
    case FileListTab:
        following = list->path(stepList(list, forward));
        break;
    case FoundFilesTab:
        following = slist->caption(stepList(slist, forward));
        break;
    case MarkedFilesTab:
        following = selectedlist->caption(stepList(selectedlist, forward));
        break;
    }
    prefetchPicture(following);
}

// Stepping through pictures shows each at once when it was decoded while the one before was
// looked at.
void TForm1::prefetchPicture(const QString& path) {
    if (path.isEmpty() || path == m_currentFile || !PreviewEnabled ||
        CurrentMode != lumetra::PreviewMode::Normal || isNonRegularFile(localPath(path)))
        return;
    const auto call =
        lumetra::classifyFile(localPath(path), lumetra::PreviewMode::Normal, FileTypeTable);
    if (call.operation == lumetra::ViewerOperation::ShowImage)
        PanelImg->prefetch(path, call.loader, call.page, call.format);
}
