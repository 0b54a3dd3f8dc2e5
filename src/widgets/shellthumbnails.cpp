/*
 * Keeps thumbnail icons for the shell list's items and feeds their names to a ThumbnailQueue.
 * setSize and setItems decide what is wanted, and showing moves the items on screen ahead.
 * received turns each queue result into either a kept icon or an entry in m_without, then emits
 * changed. An item counts as settled, and is not queued again, while either record matches its
 * modification time.
 */
#include "widgets/shellthumbnails.h"

#include <QPixmap>
#include <algorithm>

namespace {

// About 3,000 thumbnails of 96 × 72 pixels.
constexpr qsizetype KeptKiB = 96 * 1024;

} // namespace

ShellThumbnails::ShellThumbnails(QObject* parent) : QObject(parent), m_kept(KeptKiB) {
    connect(&m_queue, &ThumbnailQueue::thumbnailReady, this, &ShellThumbnails::received);
    connect(&m_queue, &ThumbnailQueue::finished, this, &ShellThumbnails::idle);
}

void ShellThumbnails::setFileTypeTable(const lumetra::FileTypeTable& table) {
    m_queue.setFileTypeTable(table);
    // The table decides which files can have thumbnails, so earlier "none" results are forgotten;
    // kept icons stay.
    m_without.clear();
}

void ShellThumbnails::setSize(int pixels, qreal ratio) {
    pixels = std::max(pixels, 0);
    if (pixels == m_pixels && ratio == m_ratio)
        return;
    m_pixels = pixels;
    m_ratio = ratio;
    // Icons of the old size are dropped and the queue is stopped; nothing in this method restarts
    // the work.
    m_kept.clear();
    m_queue.stop();
    if (pixels > 0)
        m_queue.setPixels(pixels);
}

void ShellThumbnails::setItems(const QString& folder, const QList<ShellEntry>& entries) {
    // The same folder keeps both records, so a refresh queues only new or changed items.
    if (folder != m_folder) {
        m_folder = folder;
        m_kept.clear();
        m_without.clear();
    }
    if (!isOn()) {
        m_queue.stop();
        return;
    }
    QStringList names;
    for (const ShellEntry& entry : entries) {
        if (!entry.isFolder && !isSettled(entry))
            names.append(entry.name);
    }
    m_queue.start(folder, names);
}

void ShellThumbnails::showing(const QList<ShellEntry>& entries) {
    if (!isOn())
        return;
    QStringList names;
    for (const ShellEntry& entry : entries) {
        if (!entry.isFolder && !isSettled(entry))
            names.append(entry.name);
    }
    m_queue.prioritise(names);
}

QIcon ShellThumbnails::icon(const ShellEntry& entry) const {
    if (!isOn() || entry.isFolder)
        return {};
    const Kept* kept = m_kept.object(entry.name);
    // A kept icon from an older modification time counts as none.
    return kept && kept->modified == entry.modified ? kept->icon : QIcon();
}

bool ShellThumbnails::isSettled(const ShellEntry& entry) const {
    // A stored -1 matches any modification time.
    if (const auto without = m_without.constFind(entry.name); without != m_without.constEnd())
        return *without == -1 || *without == entry.modified;
    const Kept* kept = m_kept.object(entry.name);
    return kept && kept->modified == entry.modified;
}

void ShellThumbnails::received(const QString& folder, const QString& name, qint64 modified,
                               const QImage& image, bool wanted) {
    // Results for a folder left, or made before the size changed, are of no use.
    if (folder != m_folder || !isOn() || image.width() > m_pixels || image.height() > m_pixels)
        return;
    if (image.isNull()) {
        // A null image means there is no thumbnail for this time. Recording it stops isSettled
        // from queuing the item again until the file changes.
        m_kept.remove(name);
        m_without.insert(name, modified);
        emit changed(name);
        return;
    }
    m_without.remove(name);
    // An image of 27,648 bytes costs 27 + 1 = 28 KiB.
    const qsizetype cost = image.sizeInBytes() / 1024 + 1;
    // An item not asked for is skipped rather than allowed to evict others when it would overflow
    // the budget, unless it replaces an entry already kept.
    if (!wanted && m_kept.totalCost() + cost > m_kept.maxCost() && !m_kept.contains(name))
        return;
    QPixmap pixmap = QPixmap::fromImage(image);
    // The pixmap then draws at its pixel size divided by the ratio.
    pixmap.setDevicePixelRatio(m_ratio);
    m_kept.insert(name, new Kept{QIcon(pixmap), modified}, cost);
    emit changed(name);
}
