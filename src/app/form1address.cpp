#include "app/form1.h"
#include "loaders/localpath.h"
#include "widgets/shelltree.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QEvent>
#include <QFileSystemModel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

// "~" and "~/..." name the home folder, as in a shell.
QString expandHome(const QString& text) {
    if (text == "~")
        return QDir::homePath();
    if (text.startsWith("~/"))
        return QDir::homePath() + text.mid(1);
    return text;
}

} // namespace

void TForm1::createAddressBar() {
    addToolBarBreak();
    ToolBar2 = new QToolBar("Address Bar", this);
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    addToolBar(ToolBar2);
    addr = new QComboBox(ToolBar2);
    addr->setObjectName("addr");
    addr->setEditable(true);
    addr->setInsertPolicy(QComboBox::NoInsert);
    addr->setMaxVisibleItems(10);
    addr->setToolTip("Type a folder and press Enter");
    // Folder names are completed while typing; the model reads folders in the background.
    auto* folders = new QFileSystemModel(addr);
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, addr);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    addr->setCompleter(completer);
    ToolBar2->addWidget(addr);
    ToolButton111 = new QToolButton(ToolBar2);
    ToolButton111->setObjectName("ToolButton111");
    ToolButton111->setIcon(
        QIcon::fromTheme("go-jump", style()->standardIcon(QStyle::SP_ArrowRight)));
    ToolButton111->setToolTip("Go");
    ToolBar2->addWidget(ToolButton111);
    ToolBar2->installEventFilter(this);
    ToolBar2->hide();

    connect(addr->lineEdit(), &QLineEdit::returnPressed, this, &TForm1::addrGo);
    connect(addr, &QComboBox::activated, this, &TForm1::addrGo);
    connect(ToolButton111, &QToolButton::clicked, this, &TForm1::addrGo);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ToolBar2 && event->type() == QEvent::Resize)
        ToolBar2Resize();
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ToolBar2Resize() {
    // The box takes the bar's width but for the go button; the margins and the spacing of the
    // bar's layout are the platform's share of the five pixels.
    const QMargins margins = ToolBar2->layout()->contentsMargins();
    const int room = ToolBar2->width() - margins.left() - margins.right() -
                     ToolButton111->sizeHint().width() - ToolBar2->layout()->spacing() - 5;
    addr->setFixedWidth(std::max(room, 100));
}

void TForm1::AddAddressEntry(const QString& path) {
    // The list keeps every folder shown, repeats included; the item remembers the path's bytes
    // behind the readable text.
    const QString shown = readablePath(path, m_ansiCodePage);
    addr->addItem(shown, path);
    addr->setCurrentIndex(addr->count() - 1);
}

void TForm1::addrGo() {
    // Enter on an entry's text also activates the entry: one look-up for both.
    if (m_addressGoPending)
        return;
    m_addressGoPending = true;
    QTimer::singleShot(0, this, [this] {
        m_addressGoPending = false;
        const QString text = addr->currentText();
        const int entry = addr->findText(text, Qt::MatchExactly);
        const QString path =
            entry >= 0 ? addr->itemData(entry).toString() : expandHome(text.trimmed());
        if (path.isEmpty())
            return;
        if (!tree->selectPath(path))
            warn(QString("Cannot find the folder \"%1\".").arg(text));
    });
}
