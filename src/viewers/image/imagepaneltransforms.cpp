// The image panel's quarter turns and mirrorings. They work on the picture held by the
// picture control and never on the file.
#include "loaders/imageloaders.h"
#include "viewers/image/imagepanel.h"
#include "viewers/image/picturecontrol.h"
#include "viewers/viewerhost.h"
#include "viewers/waitcursor.h"
#include "widgets/userdialogs.h"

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

QImage ImagePanel::pictureAsShown() {
    if (img->isReduced()) {
        WaitCursor wait;
        ImageRequest full = m_shown;
        full.fitSize = {};
        full.preview = false;
        adoptSharperDecode(loadImage(full));
    }
    return img->picture();
}
