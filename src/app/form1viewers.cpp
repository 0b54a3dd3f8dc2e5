#include "app/form1.h"
#include "viewers/archive/archivepanel.h"
#include "viewers/exe/exereportpanel.h"
#include "viewers/fax/faxpanel.h"
#include "viewers/hex/hexpanel.h"
#include "viewers/image/imagepanel.h"
#include "viewers/richtext/rtfpanel.h"
#include "viewers/text/textpanel.h"
#include "viewers/web/webpanel.h"

#include <QLabel>

// The entries through which the dispatcher reaches the content panels. Each brings its panel
// to the front, loads the current file and records the kind of view; a panel that cannot
// load the file leaves its "ErrorCode=" message on the blank panel. The media view is with
// the players (form1players.cpp).

void TForm1::ShowText() {
    bringToFront(PanelRichedit);
    if (!PanelRichedit->showFile(m_currentFile)) {
        ReportViewerError(8);
        return;
    }
    ShownKind = lumetra::ViewerKind::Text;
}

void TForm1::ShowHex() {
    bringToFront(PanelHex);
    if (!PanelHex->showFile(m_currentFile)) {
        ReportViewerError(9);
        return;
    }
    ShownKind = lumetra::ViewerKind::Hex;
}

void TForm1::ShowRichText() {
    bringToFront(PanelRtf);
    if (!PanelRtf->showFile(m_currentFile)) {
        ReportViewerError(11);
        return;
    }
    ShownKind = lumetra::ViewerKind::RichText;
}

void TForm1::ShowImage(lumetra::ImageLoader loader, int page, int format) {
    PanelImg->ShowImage(loader, page, format);
}
void TForm1::ShowExeReport() {
    bringToFront(PanelPe);
    PanelPe->showReport(m_currentFile);
    ShowFileInfo(m_currentFile);
    ShownKind = lumetra::ViewerKind::ExeReport;
}
void TForm1::ShowArchive() {
    PanelZip->ShowArchive();
}
void TForm1::ShowWebPage() {
    bringToFront(Panelbs);
    Panelbs->showFile(m_currentFile);
    ShowFileInfo(m_currentFile);
    ShownKind = lumetra::ViewerKind::WebPage;
}

void TForm1::ShowFax() {
    if (PanelFax->showFile(m_currentFile)) {
        bringToFront(PanelFax);
        ShowFileInfo(m_currentFile);
    } else {
        ReportViewerError(12);
    }
    ShownKind = lumetra::ViewerKind::Fax;
}
