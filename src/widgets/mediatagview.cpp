/*
 * Shows an audio file's tags as centred, wrapped white text over the picture area's black. Tag
 * names are lowercased first, so "TITLE" and "title" both match. The title, or else the file's
 * name, comes first, then artist and album where set.
 */
#include "widgets/mediatagview.h"

#include <QFileInfo>

MediaTagView::MediaTagView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}

void MediaTagView::setTags(const QVariantMap& tags, const QString& fileName) {
    QVariantMap byName;
    for (auto tag = tags.cbegin(); tag != tags.cend(); ++tag)
        byName.insert(tag.key().toLower(), tag.value());
    QStringList lines;
    const QString title = byName.value("title").toString().trimmed();
    lines.append(title.isEmpty() ? QFileInfo(fileName).fileName() : title);
    for (const char* name : {"artist", "album"}) {
        const QString value = byName.value(name).toString().trimmed();
        if (!value.isEmpty())
            lines.append(value);
    }
    // With no title, "/music/a.mp3" shows as "a.mp3"; with no file name and no title the label is
    // empty, even if an artist is set.
    setText(fileName.isEmpty() && title.isEmpty() ? QString() : lines.join('\n'));
}
