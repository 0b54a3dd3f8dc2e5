#include "viewers/image/imagepanel.h"

#include "loaders/fitting.h"
#include "loaders/picturedecoder.h"
#include "viewers/image/imagefunc.h"
#include "viewers/image/picturebox.h"
#include "viewers/image/picturecontrol.h"
#include "viewers/image/zoomsteps.h"
#include "viewers/paneltoolbar.h"
#include "viewers/viewerhost.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

using lumetra::ImageLoader;

namespace {

bool isLarger(QSize size, QSize than) {
    return size.width() > than.width() || size.height() > than.height();
}

// The smallest box whose best fit of `picture` covers `drawn`. Fitting truncates, so a fitted
// size fitted again can come out a pixel smaller.
QSize boxCovering(QSize picture, QSize drawn) {
    QSize box = drawn;
    for (;;) {
        const QSize fitted = fittedSize(picture, box);
        if (fitted.width() >= drawn.width() && fitted.height() >= drawn.height())
            return box;
        box += QSize(1, 1);
    }
}

} // namespace

ImagePanel::ImagePanel(ViewerHost* host, QWidget* parent)
    : QWidget(parent), m_host(host), m_decoder(new PictureDecoder(this)) {
    setObjectName("PanelImg");
    createMenu();
    createToolBar();

    sboximg = new PictureBox(this);
    sboximg->setObjectName("sboximg");
    img = new PictureControl(sboximg);
    img->setObjectName("img");
    img->setContextMenuPolicy(Qt::CustomContextMenu);
    img->installEventFilter(this);
    connect(img, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuImg->exec(img->mapToGlobal(at)); });
    connect(sboximg, &PictureBox::resized, this, &ImagePanel::boxResized);
    connect(m_decoder, &PictureDecoder::decoded, this, &ImagePanel::decoded);
    connect(m_decoder, &PictureDecoder::decodeEnded, this, &ImagePanel::decodeEnded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbimg);
    layout->addWidget(sboximg, 1);
}

void ImagePanel::createMenu() {
    PopupMenuImg = new QMenu(this);
    auto* fitModes = new QActionGroup(this);
    ActualSize1 = PopupMenuImg->addAction("Actual Size", this, &ImagePanel::ActualSize1Click);
    AutoBestfit1 = PopupMenuImg->addAction("Best fit", this, &ImagePanel::AutoBestfit1Click);
    for (QAction* mode : {ActualSize1, AutoBestfit1}) {
        mode->setCheckable(true);
        fitModes->addAction(mode);
    }
    AutoBestfit1->setChecked(true);
    PopupMenuImg->addSeparator();
    SettoWallPaper1 = PopupMenuImg->addMenu("Set WallPaper");
    Centered1 = SettoWallPaper1->addAction("Centered");
    Tiled1 = SettoWallPaper1->addAction("Tiled");
    Streched1 = SettoWallPaper1->addAction("Streched");
    SaveasaJPEG1 = PopupMenuImg->addAction("Save as a JPEG...");
    SaveasaBMP1 = PopupMenuImg->addAction("Save as a BMP...");
    PopupMenuImg->addSeparator();
    Print2 = PopupMenuImg->addAction("Print...");
}

void ImagePanel::createToolBar() {
    tbimg = new PanelToolBar(m_host, "tbimg", this);
    ToolButton74 = tbimg->addMenuButton(PopupMenuImg);
    ToolButton101 = tbimg->addCommand("document-print", "Print...");
    leftrightmirror = tbimg->addCommand("object-flip-horizontal", "left-right mirror");
    updownmirror = tbimg->addCommand("object-flip-vertical", "up-down mirror");
    rotateleft = tbimg->addCommand("object-rotate-left", "Image Rotate to Left");
    rorate = tbimg->addCommand("object-rotate-right", "Image Rotate to Right");
    zoomin = tbimg->addCommand("zoom-in", "Zoom in");
    zoomout = tbimg->addCommand("zoom-out", "Zoom out");
    ToolButton39 = tbimg->addCommand("document-save-all", "Save pages to  files");
    ToolButton35 = tbimg->addCommand("go-next", "Next page");
    ToolButton36 = tbimg->addCommand("go-previous", "Prev page");
    EditPage = new QLineEdit(tbimg);
    EditPage->setObjectName("EditPage");
    EditPage->setReadOnly(true);
    EditPage->setMaximumWidth(EditPage->fontMetrics().horizontalAdvance("00000 / 00000") + 12);
    EditPageAction = tbimg->addWidget(EditPage);
    for (QAction* pageControl : {ToolButton39, ToolButton35, ToolButton36, EditPageAction})
        pageControl->setVisible(false);

    connect(zoomin, &QAction::triggered, this, &ImagePanel::zoominClick);
    connect(zoomout, &QAction::triggered, this, &ImagePanel::zoomoutClick);
    connect(ToolButton35, &QAction::triggered, this, &ImagePanel::ToolButton35Click);
    connect(ToolButton36, &QAction::triggered, this, &ImagePanel::ToolButton36Click);
    connectOutputCommands();
}

ImageRequest ImagePanel::requestFor(const QString& path, ImageLoader loader, int page,
                                    int format) const {
    ImageRequest request{path, loader, page, format, {}, false};
    if (AutoBestfit1->isChecked()) {
        request.fitSize = sboximg->deviceSize();
        request.preview = true;
    }
    return request;
}

// A panel behind another in the content pane is not laid out; the fit needs the box's size.
void ImagePanel::layOutBehind() {
    if (isVisible() || !parentWidget())
        return;
    setGeometry(parentWidget()->contentsRect());
    layout()->activate();
}

void ImagePanel::ShowImage(ImageLoader loader, int page, int format) {
    layOutBehind();
    const bool multiPage = loader == ImageLoader::MultiPage;
    for (QAction* pageControl : {ToolButton39, ToolButton35, ToolButton36, EditPageAction})
        pageControl->setVisible(multiPage);
    ZoomStep = -1;
    img->unsetCursor();
    ShownLoader = loader;
    if (multiPage)
        PageIndex = page;

    const ImageRequest request = requestFor(m_host->currentFile(), loader, page, format);
    m_pendingSharpen.reset();
    m_pendingShow = request;
    if (const auto ready = m_decoder->request(request))
        finishShowImage(request, *ready);
}

void ImagePanel::decoded(const ImageRequest& request, const LoadedImage& loaded) {
    if (m_pendingShow == request)
        finishShowImage(request, loaded);
    else if (m_pendingSharpen == request)
        sharpenPicture(loaded);
}

// The rest of ShowImage, once the picture is decoded. A picture that failed to load leaves
// the view as it was, except a Photoshop file, which is shown as an empty picture.
void ImagePanel::finishShowImage(const ImageRequest& request, const LoadedImage& loaded) {
    m_pendingShow.reset();
    // A metafile is drawn by our own player, so a damaged one is reported like a viewer
    // failure instead of leaving the previous picture under its name.
    const bool reportFailure =
        !loaded.ok() && request.loader == ImageLoader::Metafile && !loaded.error.isEmpty();
    if (loaded.unsupported || reportFailure) {
        m_host->ShowBlankNotice(loaded.error);
        emit imageSettled();
        return;
    }
    const bool multiPage = request.loader == ImageLoader::MultiPage;
    if (multiPage)
        PageCount = loaded.pageCount;
    if (!loaded.ok() && request.loader != ImageLoader::Psd) {
        emit imageSettled();
        return;
    }
    img->setPicture(loaded.image, loaded.fullSize, loaded.fitted);
    if (loaded.animated)
        img->playAnimation(request.path);
    ImageWidth = loaded.ok() ? loaded.fullSize.width() : 0;
    ImageHeight = loaded.ok() ? loaded.fullSize.height() : 0;
    if (loaded.bitmapDepth)
        BitmapDepth = *loaded.bitmapDepth;
    if (multiPage)
        EditPage->setText(QString("%1 / %2").arg(request.page + 1).arg(PageCount));
    m_shown = request;
    const QFileInfo file(request.path);
    m_shownModified = file.lastModified();
    m_shownBytes = file.size();
    m_orientation = {};

    layOutBehind();
    fitPicture();
    m_host->bringToFront(this);
    enableTransforms(request.loader != ImageLoader::ViaPicture);
    m_host->ShowFileInfo(request.path);
    m_host->SetStatusPanel(4, QString("%1x%2").arg(ImageWidth).arg(ImageHeight));
    m_host->SetStatusPanel(5, ZoomSteps::percentText(ZoomFactor));
    m_host->SetStatusText(3, loaded.depthText);
    m_host->setShownKind(lumetra::ViewerKind::Image);
    emit imageSettled();
}

void ImagePanel::fitPicture() {
    const QSize box = sboximg->deviceSize();
    if (AutoBestfit1->isChecked()) {
        img->setFillsBox(true);
        img->setGeometry(sboximg->rect());
        const float widthRatio = float(box.width()) / float(qMax(ImageWidth, 1));
        const float heightRatio = float(box.height()) / float(qMax(ImageHeight, 1));
        const bool fits = widthRatio >= 1.0f && heightRatio >= 1.0f;
        ZoomFactor =
            ImageWidth == 0 || ImageHeight == 0 || fits ? 1.0f : qMin(widthRatio, heightRatio);
    } else {
        ZoomFactor = 1.0f;
        img->setFillsBox(false);
        const int left = (box.width() - ImageWidth) / 2;
        const int top = (box.height() - ImageHeight) / 2;
        moveControl(left, top, QSize(ImageWidth, ImageHeight));
        if (left < 0 || top < 0)
            img->setCursor(Qt::OpenHandCursor);
    }
    requestSharperPicture();
}

void ImagePanel::PlacePicture() {
    img->setFillsBox(false);
    const QSize box = sboximg->deviceSize();
    const QSize size(int(float(ImageWidth) * ZoomFactor), int(float(ImageHeight) * ZoomFactor));
    const int left = (box.width() - size.width()) / 2;
    const int top = (box.height() - size.height()) / 2;
    moveControl(left, top, size);
    if (left < 0 || top < 0)
        img->setCursor(Qt::OpenHandCursor);
    else
        img->unsetCursor();
    requestSharperPicture();
}

// Positions in device pixels, as the picture's scale counts them.
void ImagePanel::moveControl(int left, int top, QSize deviceSize) {
    const qreal ratio = devicePixelRatioF();
    img->setGeometry(qRound(left / ratio), qRound(top / ratio), qCeil(deviceSize.width() / ratio),
                     qCeil(deviceSize.height() / ratio));
}

void ImagePanel::ApplyZoom(bool in) {
    if (ZoomStep == -1) {
        ZoomStep = ZoomSteps::FindZoomStep(in, ZoomFactor);
        if (ZoomStep == -1)
            return;
    } else {
        ZoomStep = ZoomSteps::nextStep(ZoomStep, in);
    }
    ZoomFactor = ZoomSteps::Scales[ZoomStep];
    PlacePicture();
    m_host->SetStatusPanel(5, ZoomSteps::percentText(ZoomFactor));
}

// A picture decoded at a reduced scale is decoded again, just large enough, once it is drawn
// larger than that; in full once drawn at its full size or more.
//
// A sharper decode is asked for only when it is strictly larger than the picture shown: it is
// asked to cover the size drawn, and one that comes back no larger is not taken. Adopting a
// decode asks again at once, and a decode served from the cache comes back at once, so without
// this a picture one pixel short of the size drawn is asked for without end.
void ImagePanel::requestSharperPicture() {
    if (!img->isReduced() || m_pendingSharpen || m_pendingShow)
        return;
    const QSize drawn = img->drawnDeviceSize();
    if (!isLarger(drawn, img->picture().size()))
        return;
    const QSize full = img->pictureSize();
    ImageRequest sharper = m_shown;
    sharper.preview = false;
    sharper.fitSize = drawn.width() >= full.width() || drawn.height() >= full.height()
                          ? QSize()
                          : m_orientation.applyTo(boxCovering(full, drawn));
    m_pendingSharpen = sharper;
    if (const auto ready = m_decoder->request(sharper))
        sharpenPicture(*ready);
}

void ImagePanel::sharpenPicture(const LoadedImage& loaded) {
    m_pendingSharpen.reset();
    // Zoomed further while this one was decoding.
    if (adoptSharperDecode(loaded))
        requestSharperPicture();
}

// A larger decode of the picture shown takes its place, turned and mirrored as the picture is.
bool ImagePanel::adoptSharperDecode(const LoadedImage& loaded) {
    if (!loaded.ok() || m_orientation.applyTo(loaded.fullSize) != img->pictureSize() ||
        !isLarger(m_orientation.applyTo(loaded.image.size()), img->picture().size()))
        return false;
    img->replacePicture(m_orientation.applyTo(loaded.image));
    return true;
}

void ImagePanel::boxResized() {
    if (!img->fillsBox())
        return;
    img->setGeometry(sboximg->rect());
    requestSharperPicture();
}

void ImagePanel::enableTransforms(bool enable) {
    for (QAction* transform : {rorate, rotateleft, leftrightmirror, updownmirror,
                               SettoWallPaper1->menuAction(), SaveasaJPEG1, SaveasaBMP1})
        transform->setEnabled(enable);
}

void ImagePanel::dropPendingDecode() {
    m_pendingShow.reset();
    m_pendingSharpen.reset();
    m_decoder->dropPending();
}

void ImagePanel::prefetch(const QString& path, ImageLoader loader, int page, int format) {
    m_decoder->prefetch(requestFor(path, loader, page, format));
}

bool ImagePanel::isDecoding() const {
    return m_pendingShow.has_value();
}

bool ImagePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == img) {
        if (event->type() == QEvent::MouseButtonPress)
            imgMouseDown(static_cast<QMouseEvent*>(event));
        else if (event->type() == QEvent::MouseMove)
            imgMouseMove(static_cast<QMouseEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

void ImagePanel::imgMouseDown(QMouseEvent* event) {
    DragStartX = qFloor(event->position().x());
    DragStartY = qFloor(event->position().y());
}

void ImagePanel::imgMouseMove(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    Imagefunc::DragImage(qFloor(event->position().x()), qFloor(event->position().y()), DragStartX,
                         DragStartY, sboximg, img);
}

void ImagePanel::AutoBestfit1Click() {
    AutoBestfit1->setChecked(true);
    if (!m_host->currentFile().isEmpty())
        m_host->PreviewCurrentFile();
}

void ImagePanel::ActualSize1Click() {
    ActualSize1->setChecked(true);
    if (!m_host->currentFile().isEmpty())
        m_host->PreviewCurrentFile();
}

void ImagePanel::zoominClick() {
    ApplyZoom(true);
}

void ImagePanel::zoomoutClick() {
    ApplyZoom(false);
}

void ImagePanel::ToolButton35Click() {
    if (PageIndex < PageCount - 1)
        ShowImage(ImageLoader::MultiPage, PageIndex + 1, 6);
}

void ImagePanel::ToolButton36Click() {
    if (PageIndex > 0)
        ShowImage(ImageLoader::MultiPage, PageIndex - 1, 6);
}
