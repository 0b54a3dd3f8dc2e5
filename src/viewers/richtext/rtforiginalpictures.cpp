#include "rtforiginalpictures.h"

#include <QTextDocument>
#include <QUrl>
#include <atomic>

namespace RtfOriginalPictures {

namespace {

const QLatin1String kPictureScheme("rtf-picture:");
// Resources share one name space whatever their type, so the original needs a name of its own.
const QLatin1String kOriginalScheme("rtf-picture-original:");

QUrl originalUrl(const QString& pictureName) {
    return QUrl(kOriginalScheme + pictureName.mid(kPictureScheme.size()));
}

} // namespace

QString newPictureName() {
    static std::atomic<quint64> count{0};
    return kPictureScheme + QString::number(++count);
}

void store(QTextDocument* document, const QString& pictureName, const QByteArray& rtf) {
    document->addResource(QTextDocument::UserResource, originalUrl(pictureName), rtf);
}

QByteArray find(const QTextDocument& document, const QString& pictureName) {
    // Other names could make the document load a resource, even a local file.
    if (!pictureName.startsWith(kPictureScheme))
        return {};
    const QVariant original =
        document.resource(QTextDocument::UserResource, originalUrl(pictureName));
    return original.typeId() == QMetaType::QByteArray ? original.toByteArray() : QByteArray();
}

} // namespace RtfOriginalPictures
