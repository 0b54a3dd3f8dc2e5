// What the image panel makes of the picture shown: JPEG and BMP files, the pages of a
// multi-page file, the desktop wallpaper and a printed page. Each takes the picture as it is
// shown, turns included; the file shown is never written.
#include "core/io/replacementfile.h"
#include "loaders/localpath.h"
#include "viewers/image/imagefunc.h"
#include "viewers/image/imagepanel.h"
#include "viewers/image/picturecontrol.h"
#include "viewers/viewerhost.h"
#include "viewers/waitcursor.h"
#include "widgets/userdialogs.h"

#include <QAction>
#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QMenu>
#include <QPrinter>
#include <system_error>

namespace {

// Saved as the other viewers save, so a failed save leaves what was there; the reason only.
QString savePicture(const QImage& picture, const QString& path, const char* format) {
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (!writer.write(picture))
        return writer.errorString();
    const auto reason = [](const lumetra::Error& error) {
        return QString::fromStdString(std::generic_category().message(error.code));
    };
    auto file = lumetra::ReplacementFile::create(localPath(path));
    if (!file)
        return reason(file.error());
    const QByteArray& bytes = encoded.data();
    if (const auto written = file.value().write(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
        !written)
        return reason(written.error());
    if (const auto committed = file.value().commit(); !committed)
        return reason(committed.error());
    return {};
}

} // namespace

void ImagePanel::connectOutputCommands() {
    connect(rotateleft, &QAction::triggered, this, &ImagePanel::rotateleftClick);
    connect(rorate, &QAction::triggered, this, &ImagePanel::rorateClick);
    connect(updownmirror, &QAction::triggered, this, &ImagePanel::updownmirrorClick);
    connect(leftrightmirror, &QAction::triggered, this, &ImagePanel::leftrightmirrorClick);
    connect(SaveasaJPEG1, &QAction::triggered, this, &ImagePanel::SaveasaJPEG1Click);
    connect(SaveasaBMP1, &QAction::triggered, this, &ImagePanel::SaveasaBMP1Click);
    connect(Centered1, &QAction::triggered, this, &ImagePanel::Centered1Click);
    connect(Streched1, &QAction::triggered, this, &ImagePanel::Streched1Click);
    connect(Tiled1, &QAction::triggered, this, &ImagePanel::Tiled1Click);
    connect(Print2, &QAction::triggered, this, &ImagePanel::Print2Click);
    connect(ToolButton101, &QAction::triggered, this, &ImagePanel::Print2Click);
    connect(ToolButton39, &QAction::triggered, this, &ImagePanel::ToolButton39Click);
}

QString ImagePanel::askSavePath(const QString& title, const QString& filter,
                                const QString& suffix) {
    UserDialogs::SaveRequest request;
    request.title = title;
    request.folder = QFileInfo(m_host->currentFile()).absolutePath();
    request.filter = filter;
    request.defaultSuffix = suffix;
    return UserDialogs::saveFileName(m_host->dialogParent(), request);
}

void ImagePanel::SaveasaJPEG1Click() {
    const QString path =
        askSavePath("Save as a JPEG", "JPEG images(*.jpg,*.jpeg) (*.jpg *.jpeg)", "jpg");
    if (path.isEmpty())
        return;
    WaitCursor wait;
    const auto picture = pictureAsShown();
    if (!picture)
        return;
    if (const QString error = savePicture(*picture, path, "jpeg"); !error.isEmpty())
        UserDialogs::message(m_host->dialogParent(),
                             QString("Cannot save %1: %2").arg(path, error));
}

void ImagePanel::SaveasaBMP1Click() {
    const QString path = askSavePath("Save as a BMP", "BMP images(*.bmp) (*.bmp)", "bmp");
    if (path.isEmpty())
        return;
    WaitCursor wait;
    const auto picture = pictureAsShown();
    if (!picture)
        return;
    if (!savePicture(*picture, path, "bmp").isEmpty())
        UserDialogs::message(m_host->dialogParent(),
                             "Failed to save it. Please check the file name.");
}

void ImagePanel::Centered1Click() {
    setWallpaper(Wallpaper::Style::Centered);
}

void ImagePanel::Streched1Click() {
    setWallpaper(Wallpaper::Style::Stretched);
}

void ImagePanel::Tiled1Click() {
    setWallpaper(Wallpaper::Style::Tiled);
}

void ImagePanel::setWallpaper(Wallpaper::Style style) {
    WaitCursor wait;
    const QString bitmap = QFile::decodeName(m_host->programPaths().WallpaperPath.c_str());
    const auto picture = pictureAsShown();
    if (!picture)
        return;
    const QString problem = Imagefunc::SetWallpaper(style, *picture, bitmap, m_wallpaper);
    if (!problem.isEmpty())
        UserDialogs::message(m_host->dialogParent(), problem);
}

void ImagePanel::Print2Click() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_host->currentFile()).fileName());
    if (!UserDialogs::choosePrinter(m_host->dialogParent(), printer))
        return;
    WaitCursor wait;
    const auto picture = pictureAsShown();
    if (!picture)
        return;
    if (!Imagefunc::PrintImage(*picture, printer, QSizeF(logicalDpiX(), logicalDpiY())))
        UserDialogs::message(m_host->dialogParent(), "The printer could not be started.");
}

void ImagePanel::ToolButton39Click() {
    Imagefunc::SaveImagePages(m_host->dialogParent(), m_host->currentFile(), PageCount);
}
