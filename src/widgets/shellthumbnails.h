#pragma once

#include "widgets/shellentry.h"
#include "widgets/thumbnailqueue.h"

#include <QCache>
#include <QHash>
#include <QIcon>
#include <QObject>

// The thumbnails of the shell list's thumbnail view: made by a ThumbnailQueue while the view is
// in that style, the items on screen first, and kept in memory within a budget; the items on
// screen always get theirs, the rest only while the budget lasts (the cache on disk keeps
// them all).
class ShellThumbnails : public QObject {
    Q_OBJECT
public:
    explicit ShellThumbnails(QObject* parent = nullptr);

    void setFileTypeTable(const lumetra::FileTypeTable& table);
    // Thumbnails fit a square of `pixels` device pixels shown at `ratio` device pixels a pixel;
    // 0 pixels turns them off and stops the work.
    void setSize(int pixels, qreal ratio);
    bool isOn() const { return m_pixels > 0; }
    // The items listed for the folder, in list order: their thumbnails are made in that order.
    // Another folder drops the work and the thumbnails of the one before.
    void setItems(const QString& folder, const QList<ShellEntry>& entries);
    // These items are on screen: theirs come first.
    void showing(const QList<ShellEntry>& entries);
    // The item's thumbnail; null while there is none.
    QIcon icon(const ShellEntry& entry) const;
    bool isBusy() const { return m_queue.isBusy(); }

signals:
    // The thumbnail of the item of that name came (or turned out not to exist).
    void changed(const QString& name);
    // Every listed item has been seen to.
    void idle();

private:
    struct Kept {
        QIcon icon;
        qint64 modified = 0;
    };

    bool isSettled(const ShellEntry& entry) const;
    void received(const QString& folder, const QString& name, qint64 modified, const QImage& image,
                  bool wanted);

    ThumbnailQueue m_queue;
    QString m_folder;
    int m_pixels = 0;
    qreal m_ratio = 1;
    // Touched by icon() so that the items painted last stay longest; costs in KiB.
    mutable QCache<QString, Kept> m_kept;
    // Items without a thumbnail, by the modification time seen (-1: none for any time).
    QHash<QString, qint64> m_without;
};
