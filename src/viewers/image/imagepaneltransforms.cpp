// The image panel's quarter turns and mirrorings. They work on the picture held by the
// picture control and never on the file.
#include "loaders/imageloaders.h"
#include "viewers/image/imagepanel.h"
#include "viewers/image/picturecontrol.h"
#include "viewers/viewerhost.h"
#include "viewers/waitcursor.h"
#include "widgets/userdialogs.h"

#include <QDir>
#include <QFileInfo>

using lumetra::BitmapDepth;
using lumetra::ImageLoader;
using PictureTransforms::Operation;

void ImagePanel::rotateleftClick() {
    RotateImage(false);
}

void ImagePanel::rorateClick() {
    RotateImage(true);
}

void ImagePanel::updownmirrorClick() {
    TransformByPixels(Operation::FlipVertical);
}

void ImagePanel::leftrightmirrorClick() {
    TransformByPixels(Operation::FlipHorizontal);
}

// JPEG pictures and 24- and 32-bit bitmaps turn row by row at their depth; every other
// picture keeps its own pixel format.
void ImagePanel::RotateImage(bool right) {
    if (ShownLoader == ImageLoader::Jpeg ||
        (ShownLoader == ImageLoader::Bitmap && BitmapDepth == BitmapDepth::Bits24))
        RotateByScanLines(24, right);
    else if (ShownLoader == ImageLoader::Bitmap && BitmapDepth == BitmapDepth::Bits32)
        RotateByScanLines(32, right);
    else
        TransformByPixels(right ? Operation::RotateRight : Operation::RotateLeft);
}

void ImagePanel::RotateByScanLines(int depth, bool right) {
    WaitCursor wait;
    const QImage turned = PictureTransforms::RotateByScanLines(img->picture(), depth, right);
    if (turned.isNull() && !img->picture().isNull()) {
        UserDialogs::message(m_host->dialogParent(), "Not enough memory to turn the picture.");
        return;
    }
    std::swap(ImageWidth, ImageHeight);
    m_orientation.apply(right ? Operation::RotateRight : Operation::RotateLeft);
    img->transformPicture(turned, QSize(ImageWidth, ImageHeight));
    PlacePicture();
}

void ImagePanel::TransformByPixels(Operation operation) {
    WaitCursor wait;
    const QImage transformed = PictureTransforms::TransformByPixels(img->picture(), operation);
    if (transformed.isNull() && !img->picture().isNull()) {
        UserDialogs::message(m_host->dialogParent(), "Not enough memory to turn the picture.");
        return;
    }
    if (operation == Operation::RotateLeft || operation == Operation::RotateRight)
        std::swap(ImageWidth, ImageHeight);
    m_orientation.apply(operation);
    img->transformPicture(transformed, QSize(ImageWidth, ImageHeight));
    PlacePicture();
}

std::optional<QImage> ImagePanel::pictureAsShown() {
    if (!img->isReduced())
        return img->picture();
    WaitCursor wait;
    ImageRequest full = m_shown;
    full.fitSize = {};
    full.preview = false;
    const QFileInfo file(m_shown.path);
    QString problem;
    if (!file.exists()) {
        problem = "it no longer exists.";
    } else if (file.lastModified() != m_shownModified || file.size() != m_shownBytes) {
        problem = "it has changed since it was shown.";
    } else {
        const LoadedImage loaded = loadImage(full);
        if (adoptSharperDecode(loaded))
            return img->picture();
        problem = loaded.ok()              ? "it has changed since it was shown."
                  : loaded.error.isEmpty() ? "it cannot be decoded."
                                           : loaded.error;
    }
    UserDialogs::message(m_host->dialogParent(),
                         QString("The picture cannot be read again from %1 at its full size: %2")
                             .arg(QDir::toNativeSeparators(m_shown.path), problem));
    return std::nullopt;
}
