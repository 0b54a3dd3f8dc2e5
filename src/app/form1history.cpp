#include "app/form1.h"

#include <QMenu>

namespace {

// The File menu's own items; the history stands between its second separator and "Exit".
constexpr int FixedFileMenuItems = 8;
constexpr int FirstHistoryItem = 7;

} // namespace

void TForm1::AddToHistory(const QString& path) {
    HistoryList.add(path.toStdString());
}

QStringList TForm1::historyEntries() const {
    QStringList entries;
    for (const std::string& entry : HistoryList.entries())
        entries << QString::fromStdString(entry);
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
        // The caption is the path unaltered: "&" would otherwise become an access key.
        auto* item = new QAction(QString(entry).replace('&', "&&"), FileMenu);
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
