#include "tools/search/foundfilerows.h"

#include "loaders/localpath.h"
#include "widgets/filefacts.h"
#include "widgets/filerowlist.h"
#include "widgets/shellservices.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTreeWidgetItem>

namespace {

// Rows made per turn of the event loop: a few milliseconds of work, then the window's turn.
constexpr qint64 SliceMs = 8;

QDateTime localTime(std::chrono::sys_time<std::chrono::nanoseconds> time) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds);
}

} // namespace

FoundFileRows::FoundFileRows(FileRowList* list, QObject* parent) : QObject(parent), m_list(list) {
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &FoundFileRows::addSlice);
}

void FoundFileRows::append(std::vector<lumetra::FoundFile>&& files) {
    for (lumetra::FoundFile& file : files)
        m_waiting.push_back(std::move(file));
    if (!m_waiting.empty())
        m_slice.start();
}

void FoundFileRows::clear() {
    m_waiting.clear();
    m_slice.stop();
}

// One row: the path, the size in bytes, the type by the name (the contents are not read
// again), the modification time as the status bar shows it, and the type's icon — one icon
// object per type, so that its picture is drawn from the theme once, not once per row.
QTreeWidgetItem* FoundFileRows::rowOf(const lumetra::FoundFile& file) {
    const QString path = fromLocalPath(file.path);
    const QString name = QFileInfo(path).fileName();
    const QString type = ShellServices::typeNameOfName(name);
    auto* item = new QTreeWidgetItem(QStringList{path, QString::number(file.size), type,
                                                 fileTimeText(localTime(file.modified))});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    auto icon = m_icons.constFind(type);
    if (icon == m_icons.constEnd())
        icon = m_icons.insert(type, ShellServices::iconOfName(name));
    item->setIcon(0, *icon);
    return item;
}

void FoundFileRows::addSlice() {
    QElapsedTimer clock;
    clock.start();
    QList<QTreeWidgetItem*> rows;
    while (!m_waiting.empty() && (rows.size() % 64 != 0 || clock.elapsed() < SliceMs)) {
        rows.append(rowOf(m_waiting.front()));
        m_waiting.pop_front();
    }
    m_list->addTopLevelItems(rows);
    if (m_waiting.empty()) {
        m_slice.stop();
        emit drained();
    }
}
