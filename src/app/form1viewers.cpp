#include "app/form1.h"

#include <QLabel>

// The entries through which the dispatcher reaches the content panels. A kind of file
// whose panel has not been built yet is reported on the blank panel, with its details in
// the status bar, so the user sees the selection was taken.

void TForm1::ShowImage(lumetra::ImageLoader, int, int) {
    showViewerPending();
}
void TForm1::ShowText() {
    showViewerPending();
}
void TForm1::ShowHex() {
    showViewerPending();
}
void TForm1::ShowRichText() {
    showViewerPending();
}
void TForm1::ShowExeReport() {
    showViewerPending();
}
void TForm1::ShowArchive() {
    showViewerPending();
}
void TForm1::ShowWebPage() {
    showViewerPending();
}
void TForm1::ShowMedia() {
    showViewerPending();
}
void TForm1::ShowFax() {
    showViewerPending();
}

void TForm1::showViewerPending() {
    PanelBlank->setText("This version of Lumetra has no viewer for this kind of file yet.");
    bringToFront(PanelBlank);
    ShowFileInfo(m_currentFile);
}
