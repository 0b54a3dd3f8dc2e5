/*
 * Turns metafile bytes into a white RGB32 picture with the metafile drawn on it. load refuses
 * files over the size cap, reads the rest and hands the bytes to decode. decode parses them,
 * measures the frame when parsing left pixelWidth at zero, checks the pixel memory and calls
 * render. render builds a MetafileDevice from setupFor, maps a WMF window onto the picture and
 * lets play pick the EMF or WMF player. Measuring plays the same records into a one-pixel scratch
 * image, so it has to finish before the picture is allocated.
 */
#include "loaders/metafileloader.h"

#include "core/io/atomicfile.h"
#include "loaders/emfplayer.h"
#include "loaders/localpath.h"
#include "loaders/wmfplayer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace MetafileLoader {
namespace {

// Files above 256 MiB (256 << 20 bytes) are refused before any byte is read.
constexpr qint64 LargestFile = qint64{256} << 20;

// Every failure carries the same fixed prefix ahead of its detail, and every other field keeps its
// default.
LoadedImage failure(const QString& detail) {
    LoadedImage loaded;
    loaded.error = "ErrorCode=8:Failed to open this file. " + detail;
    return loaded;
}

// Drawing may touch every pixel some dozens of times; more only a hostile file asks for.
qint64 workBudget(QSize picture) {
    // Example: a 1000 x 800 picture gives 1000*800*16 + 64 MiB = 12,800,000 + 67,108,864 =
    // 79,908,864 units, so even tiny pictures can play busy files. Widening to qint64 before
    // multiplying keeps large sizes from overflowing int.
    return qint64(picture.width()) * picture.height() * 16 + (qint64{64} << 20);
}

// The document's kind alone picks the player. Both players drive the same device, so setup and
// window mapping must happen before this call.
void play(const lumetra::MetafileDocument& document, MetafileDevice& device) {
    if (document.kind == lumetra::MetafileDocument::Kind::Emf) {
        EmfPlayer(device).play(document);
    } else {
        WmfPlayer(device).play(document);
    }
}

// For an EMF the transform moves the frame's top-left to the origin and scales the frame onto the
// picture. For a WMF it stays the identity, because mapWindowOntoPicture sets the mapping through
// the window and viewport instead.
MetafileDevice::Setup setupFor(const lumetra::MetafileDocument& document, QSize picture) {
    MetafileDevice::Setup setup;
    setup.picture = QRect(QPoint(), picture);
    setup.objectSlots = document.objectSlots;
    setup.workBudget = workBudget(picture);
    if (document.kind == lumetra::MetafileDocument::Kind::Emf) {
        // Example: a frame at left 100, top 50, width 2000, height 1000 drawn into 500 x 250
        // shifts by (-100, -50) and then scales by 0.25, so device point (2100, 1050) lands at
        // (500, 250).
        setup.deviceToPicture = QTransform::fromTranslate(-document.left, -document.top) *
                                QTransform::fromScale(picture.width() / document.width,
                                                      picture.height() / document.height);
        setup.deviceDpiX = document.deviceDpiX;
        setup.deviceDpiY = document.deviceDpiY;
    }
    return setup;
}

// A WMF's window is mapped onto the whole picture.
void mapWindowOntoPicture(MetafileDevice& device, const lumetra::MetafileDocument& document,
                          QSize picture) {
    if (document.kind != lumetra::MetafileDocument::Kind::Wmf)
        return;
    // measureFrame sets the same map mode, so the frame it measures and the picture drawn here
    // share one mapping.
    device.setMapMode(8);
    device.setWindowOrg({document.left, document.top});
    device.setWindowExt({document.width, document.height});
    device.setViewportExt(QSizeF(picture));
}

// A plain WMF without a window: its picture is what its records draw, in logical units.
bool measureFrame(lumetra::MetafileDocument& document) {
    // The one-pixel scratch image only gives the painter a device. With setup.measure set,
    // measured() afterwards reports the bounds of what the records drew.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    MetafileDevice::Setup setup = setupFor(document, QSize(1, 1));
    setup.measure = true;
    MetafileDevice device(painter, setup);
    device.setMapMode(8);
    play(document, device);
    const QRectF bounds = device.measured();
    // An empty drawing, or one smaller than a unit on either side, counts as drawing nothing, and
    // decode reports that as a failure.
    if (!bounds.isValid() || bounds.width() < 1 || bounds.height() < 1)
        return false;
    // Bounds snap outward to whole units. Example: a drawing from 10.4 to 20.2 gives left 10 and
    // width ceil(20.2) - 10 = 11.
    document.left = std::floor(bounds.left());
    document.top = std::floor(bounds.top());
    document.width = std::ceil(bounds.right()) - document.left;
    document.height = std::ceil(bounds.bottom()) - document.top;
    // Frames larger than 2048 units on either side scale by 96/1440. Example: 14400 x 7200 units
    // become 960 x 480 pixels. Smaller frames map one unit to one pixel.
    const double scale = std::max(document.width, document.height) > 2048 ? 96.0 / 1440.0 : 1.0;
    // The 1e9 cap keeps the conversion to int from overflowing, and max(1, ...) keeps each side at
    // least one pixel. decode's byte check then rejects pictures that are too large.
    document.pixelWidth = std::max(1, int(std::lround(std::min(document.width * scale, 1e9))));
    document.pixelHeight = std::max(1, int(std::lround(std::min(document.height * scale, 1e9))));
    return true;
}

} // namespace

void render(const lumetra::MetafileDocument& document, QImage& target) {
    // A null target or a zero-sized frame draws nothing. The zero check also keeps setupFor from
    // dividing by zero.
    if (target.isNull() || document.width == 0 || document.height == 0)
        return;
    QPainter painter(&target);
    MetafileDevice device(painter, setupFor(document, target.size()));
    mapWindowOntoPicture(device, document, target.size());
    play(document, device);
}

LoadedImage decode(std::span<const std::uint8_t> bytes) {
    auto parsed = lumetra::parseMetafile(bytes);
    if (!parsed)
        return failure(QString::fromStdString(parsed.error().message));
    lumetra::MetafileDocument& document = parsed.value();
    // A pixelWidth of zero marks a document with no frame of its own. measureFrame derives the
    // frame and the pixel size from the drawing itself and fails when nothing is drawn.
    if (document.pixelWidth == 0 && !measureFrame(document))
        return failure("The metafile draws nothing.");
    // Both sides are multiplied in 64 bits, so two large sides cannot overflow before the limit
    // check.
    const std::uint64_t pixelBytes =
        std::uint64_t(document.pixelWidth) * std::uint64_t(document.pixelHeight) * 4;
    if (pixelBytes > lumetra::MaxMetafilePixelBytes)
        return failure("The picture is too large to be shown.");
    QImage picture(document.pixelWidth, document.pixelHeight, QImage::Format_RGB32);
    // QImage gives a null image when its allocation fails, and that is reported instead of
    // drawing.
    if (picture.isNull())
        return failure("Not enough memory for the picture.");
    // The white fill is the background the metafile draws over. A freshly constructed QImage holds
    // uninitialised pixels.
    picture.fill(Qt::white);
    render(document, picture);
    LoadedImage loaded;
    // decode always renders at the document's own pixel size, so fullSize equals the image size
    // and the picture is never reduced.
    loaded.fullSize = picture.size();
    loaded.image = std::move(picture);
    return loaded;
}

LoadedImage load(const QString& path) {
    // The size comes from the file's metadata, so an oversized file is refused without reading it.
    if (QFileInfo(path).size() > LargestFile)
        return failure("The metafile is too large to be shown.");
    const auto bytes = lumetra::readWholeFile(localPath(path));
    if (!bytes)
        return failure(QString::fromStdString(bytes.error().message));
    // The byte buffer is viewed as unsigned bytes for decode without being copied.
    return decode({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()});
}

} // namespace MetafileLoader
