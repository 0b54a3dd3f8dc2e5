#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Pictures read from RTF keep the group they were read from in the document's resources, next
// to the image shown for them, so that saving writes back byte for byte what the program may
// not be able to draw (metafiles, device-independent bitmaps). The group goes with the
// picture's name, so a copy pasted within the document is written as the original is.
namespace RtfOriginalPictures {

// A picture name that no other document of this process uses: a picture pasted from one
// document into another then finds no original there instead of a wrong one.
QString newPictureName();
void store(QTextDocument* document, const QString& pictureName, const QByteArray& rtf);
// The RTF of a picture as it was read; empty for pictures the reader did not keep.
QByteArray find(const QTextDocument& document, const QString& pictureName);

} // namespace RtfOriginalPictures
