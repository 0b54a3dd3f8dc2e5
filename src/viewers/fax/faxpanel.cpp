#include "viewers/fax/faxpanel.h"

#include "viewers/paneltoolbar.h"
#include "viewers/viewerhost.h"
#include "widgets/faxview.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QVBoxLayout>

FaxPanel::FaxPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelFax");
    tbfax = new PanelToolBar(m_host, "tbfax", this);
    ToolButton108 = tbfax->addCommand("document-print", "Print current page...");
    connect(ToolButton108, &QAction::triggered, this, &FaxPanel::ToolButton108Click);

    DccFaxViewCtrl1 = new FaxView(this);
    DccFaxViewCtrl1->setObjectName("DccFaxViewCtrl1");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbfax);
    layout->addWidget(DccFaxViewCtrl1, 1);
}

FaxPanel::~FaxPanel() = default;

bool FaxPanel::showFile(const QString& path) {
    DccFaxViewCtrl1->Empty();
    return DccFaxViewCtrl1->InsertFax(path, 0);
}

void FaxPanel::Empty() {
    DccFaxViewCtrl1->Empty();
}

void FaxPanel::ToolButton108Click() {
    if (DccFaxViewCtrl1->pageCount() == 0)
        return;
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setDocName(QFileInfo(DccFaxViewCtrl1->fileName()).fileName());
    if (!UserDialogs::choosePrinter(m_host->dialogParent(), *m_printer))
        return;
    if (!printCurrentPage(*m_printer))
        UserDialogs::message(m_host->dialogParent(), "Cannot print the page.");
}

bool FaxPanel::printCurrentPage(QPrinter& printer) {
    return DccFaxViewCtrl1->Print(DccFaxViewCtrl1->CurrentPage(), printer);
}
