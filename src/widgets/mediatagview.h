#pragma once

#include <QLabel>

// What an audio file without a cover shows in the picture area: its title, artist and album
// from the file's tags, or its name where it has no title.
class MediaTagView : public QLabel {
    Q_OBJECT
public:
    explicit MediaTagView(QWidget* parent);

    // tags as mpv reports a file's "metadata": names in any case, e.g. "TITLE" in Ogg files.
    void setTags(const QVariantMap& tags, const QString& fileName);
};
