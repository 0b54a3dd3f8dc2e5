/*
 * Reads picture properties into m_picture, decodes the picture when its group ends, and adds it to
 * the document as an image resource with a fresh name. m_pictureRecorder captures the picture's
 * raw source between beginPicture and finishPicture, and RtfOriginalPictures stores that source
 * under the image's name. finishPictureGroup attaches the source of an enclosing group to the most
 * recently recorded picture. Decoded images and placeholders share one byte budget,
 * m_pictureBytes.
 */
#include "rtforiginalpictures.h"
#include "rtfreader.h"
#include "rtftoken.h"

#include <QTextDocument>
#include <QUrl>

namespace {

using RtfKeywords::Keyword;

// Decoded pictures beyond this total are shown as placeholders.
constexpr qsizetype kMaxPictureBytes = 256 * 1024 * 1024;
constexpr int kSmallPlaceholder = 16;

} // namespace

void RtfReader::pictureWord(const RtfKeywords::Info& info, const RtfToken& token) {
    const int param = token.param;
    switch (info.keyword) {
    case Keyword::PictureKind:
        // The keyword table's value is used directly as the picture kind.
        m_picture.setKind(RtfPicture::Kind(info.value));
        break;
    case Keyword::PictureWidth:
        m_picture.setWidth(param);
        break;
    case Keyword::PictureHeight:
        m_picture.setHeight(param);
        break;
    case Keyword::PictureGoalWidth:
        m_picture.setGoalWidth(param);
        break;
    case Keyword::PictureGoalHeight:
        m_picture.setGoalHeight(param);
        break;
    case Keyword::PictureScaleX:
        m_picture.setScaleX(param);
        break;
    case Keyword::PictureScaleY:
        m_picture.setScaleY(param);
        break;
    default:
        break;
    }
}

void RtfReader::beginPicture(qsizetype keywordStart) {
    // The recorder notes the stack depth, the group's start and the keyword's start. finishPicture
    // must later report the same depth.
    m_pictureRecorder.begin(int(m_stack.size()), state().start, keywordStart);
}

void RtfReader::finishPicture(bool shown, qsizetype end) {
    // The picture's group has just left the stack.
    const QByteArray original = m_pictureRecorder.finish(int(m_stack.size()) + 1, end, shown);
    // A picture that is not shown still ends the recording, but nothing is inserted.
    if (shown)
        insertPicture(original);
}

void RtfReader::finishPictureGroup(const RtfGroupState& closed, qsizetype end) {
    const QByteArray original = closed.shapePicture
                                    ? m_pictureRecorder.wrap(closed.start, end)
                                    : m_pictureRecorder.addFallback(closed.start, end);
    // Nothing is stored unless there is source data and a picture name to attach it to.
    if (!original.isEmpty() && !m_recordedPicture.isEmpty())
        RtfOriginalPictures::store(m_document, m_recordedPicture, original);
}

void RtfReader::insertPicture(const QByteArray& original) {
    QImage image = m_picture.decode();
    if (m_pictureBytes + image.sizeInBytes() > kMaxPictureBytes)
        image = QImage();
    m_pictureBytes += image.sizeInBytes();
    const QSizeF size = m_picture.displaySize(image);
    if (image.isNull())
        image = placeholder(size.toSize());
    // Every picture has a name of its own, which its original goes with.
    const QString name = RtfOriginalPictures::newPictureName();
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    // Clearing the name stops an enclosing group from attaching its source to an earlier picture
    // when this one recorded none.
    m_recordedPicture.clear();
    if (!original.isEmpty()) {
        RtfOriginalPictures::store(m_document, name, original);
        m_recordedPicture = name;
    }
    // The cursor has to reach the right paragraph or cell before the image goes in.
    beginContent();
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    m_cursor.insertImage(format);
}

QImage RtfReader::placeholder(QSize size) {
    // Placeholders are cached by size, so repeated sizes cost the budget only once.
    const auto found = m_placeholders.find({size.width(), size.height()});
    if (found != m_placeholders.end())
        return found->second;
    // Every picture size gets a box of its own, so that the frame stays sharp, until the
    // picture budget runs out; then one small box is stretched.
    const QImage box = RtfPicture::placeholder(size);
    const bool small = size == QSize(kSmallPlaceholder, kSmallPlaceholder);
    // The 16 by 16 box is created even over budget, which also ends the recursion.
    if (!small && m_pictureBytes + box.sizeInBytes() > kMaxPictureBytes)
        return placeholder({kSmallPlaceholder, kSmallPlaceholder});
    m_pictureBytes += box.sizeInBytes();
    m_placeholders.emplace(std::pair{size.width(), size.height()}, box);
    return box;
}
