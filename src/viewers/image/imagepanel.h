#pragma once

#include "core/decoders/bitmapdepth.h"
#include "core/dispatch/imageloader.h"
#include "loaders/imagerequest.h"
#include "viewers/image/picturetransforms.h"
#include "widgets/wallpaper.h"

#include <QDateTime>
#include <QWidget>
#include <optional>

struct LoadedImage;
class PanelToolBar;
class PictureBox;
class PictureControl;
class PictureDecoder;
class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QToolButton;
class ViewerHost;

// The image panel: the picture in its black box, fitted or at actual size, zoomed in twenty
// steps, dragged with the mouse, and paged through when the file has several pages. Pictures
// are decoded on worker threads; the one selected last is the one shown.
class ImagePanel : public QWidget {
    Q_OBJECT
public:
    ImagePanel(ViewerHost* host, QWidget* parent = nullptr);

    // Loads the host's current file and shows it when decoded.
    void ShowImage(lumetra::ImageLoader loader, int page, int format);
    void ApplyZoom(bool in);
    void PlacePicture();

    // Turns and mirrorings of the picture shown; the file is never touched.
    void RotateImage(bool right);
    void RotateByScanLines(int depth, bool right);
    void TransformByPixels(PictureTransforms::Operation operation);
    // The picture as shown, turns included, at its full size (decoded again when it was shown
    // from a reduced decode). nullopt, after telling the user, when that decode fails or the
    // file has changed since: the reduced picture is never handed out in its place.
    std::optional<QImage> pictureAsShown();

    // How the wallpaper commands reach the desktop; tests fake it.
    void setWallpaperService(Wallpaper wallpaper) { m_wallpaper = std::move(wallpaper); }

    // A picture asked for and not shown yet is not shown any more.
    void dropPendingDecode();
    // Decodes a file ahead, for the next or previous step through a list.
    void prefetch(const QString& path, lumetra::ImageLoader loader, int page, int format);
    bool isDecoding() const;
    // A sharper decode of the picture shown is on its way.
    bool isSharpening() const { return m_pendingSharpen.has_value(); }

    PanelToolBar* tbimg = nullptr;
    PictureBox* sboximg = nullptr;
    PictureControl* img = nullptr;
    QMenu* PopupMenuImg = nullptr;
    QToolButton* ToolButton74 = nullptr; // drops the menu down
    QAction* ToolButton101 = nullptr;    // print
    QAction* leftrightmirror = nullptr;
    QAction* updownmirror = nullptr;
    QAction* rotateleft = nullptr;
    QAction* rorate = nullptr;
    QAction* zoomin = nullptr;
    QAction* zoomout = nullptr;
    QAction* ToolButton39 = nullptr; // save pages to files
    QAction* ToolButton35 = nullptr; // next page
    QAction* ToolButton36 = nullptr; // previous page
    QLineEdit* EditPage = nullptr;
    QAction* EditPageAction = nullptr; // shows and hides EditPage on the toolbar
    QAction* ActualSize1 = nullptr;
    QAction* AutoBestfit1 = nullptr;
    QMenu* SettoWallPaper1 = nullptr;
    QAction* Centered1 = nullptr;
    QAction* Tiled1 = nullptr;
    QAction* Streched1 = nullptr;
    QAction* SaveasaJPEG1 = nullptr;
    QAction* SaveasaBMP1 = nullptr;
    QAction* Print2 = nullptr;

    lumetra::ImageLoader ShownLoader = lumetra::ImageLoader::ViaPicture;
    int ImageWidth = 0;
    int ImageHeight = 0;
    float ZoomFactor = 1.0f;
    int ZoomStep = -1;
    lumetra::BitmapDepth BitmapDepth = lumetra::BitmapDepth::Device;
    int PageIndex = 0;
    int PageCount = 0;
    int DragStartX = 0;
    int DragStartY = 0;

signals:
    // A picture asked for was shown, or its decoding failed and the view stayed as it was.
    void imageSettled();
    // A decode for this panel is over, whether its picture was taken or dropped.
    void decodeEnded(const ImageRequest& request, bool delivered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenu();
    void createToolBar();
    void finishShowImage(const ImageRequest& request, const LoadedImage& loaded);
    void sharpenPicture(const LoadedImage& loaded);
    bool adoptSharperDecode(const LoadedImage& loaded);
    void decoded(const ImageRequest& request, const LoadedImage& loaded);
    void layOutBehind();
    void fitPicture();
    void enableTransforms(bool enable);
    void requestSharperPicture();
    void boxResized();
    void moveControl(int left, int top, QSize deviceSize);
    void updateHandCursor();
    ImageRequest requestFor(const QString& path, lumetra::ImageLoader loader, int page,
                            int format) const;

    void imgMouseDown(QMouseEvent* event);
    void imgMouseMove(QMouseEvent* event);
    void AutoBestfit1Click();
    void ActualSize1Click();
    void zoominClick();
    void zoomoutClick();
    void ToolButton35Click();
    void ToolButton36Click();
    void rotateleftClick();
    void rorateClick();
    void updownmirrorClick();
    void leftrightmirrorClick();
    void SaveasaJPEG1Click();
    void SaveasaBMP1Click();
    void Centered1Click();
    void Streched1Click();
    void Tiled1Click();
    void Print2Click();
    void ToolButton39Click();
    void connectOutputCommands();
    void setWallpaper(Wallpaper::Style style);
    QString askSavePath(const QString& title, const QString& filter, const QString& suffix);

    ViewerHost* m_host;
    PictureDecoder* m_decoder;
    // What is being decoded: a picture to show, or a full-size decode of the one shown.
    std::optional<ImageRequest> m_pendingShow;
    std::optional<ImageRequest> m_pendingSharpen;
    ImageRequest m_shown;
    // The shown file's state when it was shown, to tell a file changed since.
    QDateTime m_shownModified;
    qint64 m_shownBytes = 0;
    PictureOrientation m_orientation;
    Wallpaper m_wallpaper;
};
