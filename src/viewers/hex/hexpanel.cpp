#include "viewers/hex/hexpanel.h"

#include "viewers/paneltoolbar.h"
#include "viewers/saveasdialog.h"
#include "viewers/viewerhost.h"
#include "widgets/hexeditor.h"
#include "widgets/userdialogs.h"

#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QVBoxLayout>

HexPanel::HexPanel(ViewerHost* host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName("PanelHex");
    hexedit = new HexEditor(this);
    hexedit->setObjectName("hexedit");

    PopupMenuHex = new QMenu(this);
    Save4 = PopupMenuHex->addAction("Save", this, &HexPanel::Save4Click);
    SaveAs4 = PopupMenuHex->addAction("Save As...", this, &HexPanel::SaveAs4Click);
    SavecurrentfileinHEXmode1 = PopupMenuHex->addAction("Save current file in HEX mode...", this,
                                                        &HexPanel::hexDumpRequested);
    PopupMenuHex->addSeparator();
    Print4 = PopupMenuHex->addAction("Print...", this, &HexPanel::PrintClick);

    tbhex = new PanelToolBar(m_host, "tbhex", this);
    ToolButton70 = tbhex->addMenuButton(PopupMenuHex);
    connect(tbhex->addCommand("edit-cut", "Cut"), &QAction::triggered, hexedit, &HexEditor::cut);
    connect(tbhex->addCommand("edit-copy", "Copy"), &QAction::triggered, hexedit, &HexEditor::copy);
    connect(tbhex->addCommand("edit-paste", "Paste"), &QAction::triggered, hexedit,
            &HexEditor::paste);
    connect(tbhex->addCommand("edit-undo", "Undo"), &QAction::triggered, hexedit, &HexEditor::undo);
    connect(tbhex->addCommand("edit-redo", "Redo"), &QAction::triggered, hexedit, &HexEditor::redo);

    hexedit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(hexedit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuHex->exec(hexedit->mapToGlobal(at)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbhex);
    layout->addWidget(hexedit);
}

bool HexPanel::showFile(const QString& path) {
    if (!hexedit->open(path))
        return false;
    m_host->ShowFileInfo(path);
    return true;
}

void HexPanel::Save4Click() {
    if (const auto saved = hexedit->save(); !saved)
        UserDialogs::message(m_host->dialogParent(), QString::fromStdString(saved.error().message));
}

void HexPanel::SaveAs4Click() {
    const QString path = askSaveAsPath(m_host, hexedit->fileName(), false);
    if (path.isEmpty())
        return;
    m_host->setCurrentFile(path);
    if (const auto saved = hexedit->saveAs(path); !saved) {
        UserDialogs::message(m_host->dialogParent(), QString::fromStdString(saved.error().message));
        return;
    }
    m_host->ShowHex();
}

void HexPanel::PrintClick() {
    QPrinter printer;
    printer.setDocName(QFileInfo(m_host->currentFile()).fileName());
    if (UserDialogs::choosePrinter(m_host->dialogParent(), printer))
        hexedit->print(&printer);
}
