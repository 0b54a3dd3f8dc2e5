#include "app/form1.h"
#include "loaders/localpath.h"

#include <QMenu>

namespace {

// The File menu's own items; the history stands between its second separator and "Exit".
constexpr int FixedFileMenuItems = 8;
constexpr int FirstHistoryItem = 7;

} // namespace

void TForm1::AddToHistory(const QString& path) {
    // recent.txt holds the bytes of the name, whatever its encoding.
    HistoryList.add(localPath(path).native());
}

QStringList TForm1::historyEntries() const {
    QStringList entries;
    for (const std::string& entry : HistoryList.entries())
        entries << fromLocalPath(entry);
    return entries;
}

void TForm1::RebuildHistoryMenu() {
    while (FileMenu->actions().size() > FixedFileMenuItems) {
        QAction* item = FileMenu->actions().at(FirstHistoryItem);
        FileMenu->removeAction(item);
        delete item;
    }
    const QStringList entries = historyEntries();
    for (const QString& entry : entries) {
        // The caption is the path as read: "&" would otherwise become an access key.
        auto* item = new QAction(readablePath(entry, m_ansiCodePage).replace('&', "&&"), FileMenu);
        connect(item, &QAction::triggered, this, [this, entry] { HistoryFileClick(entry); });
        FileMenu->insertAction(Exit1, item);
    }
    if (!entries.isEmpty())
        FileMenu->insertSeparator(Exit1);
}

void TForm1::HistoryFileClick(const QString& path) {
    OpenPath(path);
    selectFilterEntry(0);
}
