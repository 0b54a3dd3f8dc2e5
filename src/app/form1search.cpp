// The file search: the dialog opened over the folder tree's folder, filling "Found Files".
#include "app/form1.h"
#include "tools/search/searchfilesdialog.h"
#include "widgets/filerowlist.h"
#include "widgets/shelltree.h"

#include <QTabWidget>

namespace {

constexpr int TabSheet2 = 1; // "Found Files"

} // namespace

FileRowList* TForm1::foundFilesList() {
    return slist;
}

void TForm1::showFoundFilesPage() {
    PageControl1->setCurrentIndex(TabSheet2);
}

void TForm1::searchfilesClick() {
    SearchStartFolder = tree->selectedPath();
    if (!frmSearchFiles)
        frmSearchFiles = new TfrmSearchFiles(*this, this);
    if (!frmSearchFiles->isVisible()) {
        frmSearchFiles->adjustSize();
        frmSearchFiles->move(geometry().center() - frmSearchFiles->rect().center());
    }
    frmSearchFiles->show();
    frmSearchFiles->raise();
    frmSearchFiles->activateWindow();
}
