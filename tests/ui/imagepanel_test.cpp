/*
 * Tests how the image panel shows pictures: the zoom step table, placement at best fit and at
 * actual size, dragging, the fit-mode menu items, which actions are enabled, stepping through
 * pages, load failures, decodes that are superseded or dropped, reduced decodes sharpened as the
 * box or zoom needs, and metafiles. Each test drives the panel through its actions or ApplyZoom.
 * It then reads the results from the panel's public fields, its picture box and the recording
 * host. On the host, status panel 3 holds the depth, 4 the loaded size and 5 the zoom percent.
 */
#include "imagepanelfixture.h"
#include "metafilewriter.h"
#include "viewers/image/picturecontrol.h"
#include "viewers/image/zoomsteps.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <algorithm>

using lumetra::ImageLoader;

namespace {

// Whether a decode of the file is over, shown or dropped.
bool decodeOfEnded(const QSignalSpy& ended, const QString& path) {
    // Returns true once any recorded signal's first argument is a request for this path.
    return std::any_of(ended.begin(), ended.end(), [&](const QList<QVariant>& signal) {
        return signal.at(0).value<ImageRequest>().path == path;
    });
}

TEST(ZoomStepsTest, FindsTheNextScaleFromALoadedScale) {
    struct Case {
        bool in;
        float scale;
        int step;
    };
    // Reading the cases: 1.0 sits between steps 8 and 10, so it is step 9, and 0.25 falls between
    // steps 5 and 6. The value 0.02 is step 0, the first, and 50 is step 19, the last. From
    // outside the table, going in from below gives 0 and going out from above gives 19. Where no
    // step lies in the chosen direction, the result is -1.
    for (const Case& c : {Case{true, 0.25f, 6}, Case{false, 0.25f, 5}, Case{true, 1.0f, 10},
                          Case{false, 1.0f, 8}, Case{false, 0.01f, -1}, Case{false, 0.02f, -1},
                          Case{true, 50.0f, -1}, Case{true, 0.01f, 0}, Case{false, 60.0f, 19}}) {
        EXPECT_EQ(ZoomSteps::FindZoomStep(c.in, c.scale), c.step)
            << (c.in ? "in from " : "out from ") << c.scale;
    }
    // nextStep stays at 19 going in and at 0 going out.
    EXPECT_EQ(ZoomSteps::nextStep(19, true), 19);
    EXPECT_EQ(ZoomSteps::nextStep(0, false), 0);
    EXPECT_EQ(ZoomSteps::percentText(0.7f), "70%");
    EXPECT_EQ(ZoomSteps::percentText(0.02f), "2%");
    EXPECT_EQ(ZoomSteps::percentText(0.25f), "25%");
}

TEST_F(ImagePanelTest, BestFitShrinksALargePictureAndZoomStepsFromThere) {
    const QString wide = makePicture("wide.png", QSize(2000, 1000));
    showPng(wide);
    // For 2000 x 1000 in the 500 x 400 box, 500 / 2000 = 0.25 and 400 / 1000 = 0.4. The smaller of
    // the two fits both ways.
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.25f);
    EXPECT_EQ(m_host.m_panels[4], "2000x1000");
    EXPECT_EQ(m_host.m_panels[5], "25%");
    EXPECT_EQ(m_host.m_panels[3], "");
    EXPECT_EQ(m_host.m_infoPath, wide);
    EXPECT_EQ(m_host.m_front, m_panel.get());
    EXPECT_EQ(m_host.m_kind, lumetra::ViewerKind::Image);
    // At best fit the picture widget covers the whole box, not only the scaled picture.
    EXPECT_EQ(m_panel->img->geometry(), m_panel->sboximg->rect());

    // From 0.25 the next step in is 0.3, giving 600 x 300 centred at ((500 - 600) / 2, (400 - 300)
    // / 2) = (-50, 50). It is wider than the box, so it can be dragged and the cursor is an open
    // hand.
    m_panel->zoomin->trigger();
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.3f);
    EXPECT_EQ(m_host.m_panels[5], "30%");
    EXPECT_EQ(m_panel->img->size(), QSize(600, 300));
    EXPECT_EQ(m_panel->img->pos(), QPoint(-50, 50));
    EXPECT_EQ(m_panel->img->cursor().shape(), Qt::OpenHandCursor);

    // Showing the file again resets the step to -1. Zooming out then starts from the loaded 0.25
    // and lands on 0.2, which is 400 x 200 at (50, 100).
    showPng(wide);
    EXPECT_EQ(m_panel->ZoomStep, -1);
    m_panel->zoomout->trigger();
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.2f);
    EXPECT_EQ(m_panel->img->size(), QSize(400, 200));
    EXPECT_EQ(m_panel->img->pos(), QPoint(50, 100));
    EXPECT_EQ(m_panel->img->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ImagePanelTest, ZoomStopsAtTheEndsOfTheTable) {
    showPng(makePicture("small.png", QSize(100, 80)));
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 1.0f);
    EXPECT_EQ(m_host.m_panels[5], "100%");
    // From 1.0, which is step 9, ten presses reach step 19. The 25 presses therefore also check
    // that zoom stops at 50, with the picture at 100 x 80 times 50 = 5000 x 4000.
    for (int press = 0; press < 25; ++press)
        m_panel->ApplyZoom(true);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 50.0f);
    EXPECT_EQ(m_panel->ZoomStep, 19);
    EXPECT_EQ(m_panel->img->size(), QSize(5000, 4000));
    // Going out from step 19 ends at step 0, which is 0.02.
    for (int press = 0; press < 25; ++press)
        m_panel->ApplyZoom(false);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.02f);
    EXPECT_EQ(m_host.m_panels[5], "2%");
}

TEST_F(ImagePanelTest, ZoomingOutBelowTheSmallestStepDoesNothing) {
    // Fitting 50000 wide into 500 gives 0.01, below the first step of 0.02.
    showPng(makePicture("strip.png", QSize(50000, 4)));
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.01f);
    EXPECT_EQ(m_host.m_panels[5], "1%");
    const QRect before = m_panel->img->geometry();
    // No step lies below 0.01, so zooming out leaves the step at -1 and the geometry unchanged.
    // Zooming in then goes to step 0.
    m_panel->ApplyZoom(false);
    EXPECT_EQ(m_panel->ZoomStep, -1);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.01f);
    EXPECT_EQ(m_panel->img->geometry(), before);
    m_panel->ApplyZoom(true);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 0.02f);
}

TEST_F(ImagePanelTest, ActualSizeCentresThePictureAndDragsOnlyWhereItIsLarger) {
    const QString wide = makePicture("wide.png", QSize(800, 300));
    chooseActualSize();
    EXPECT_EQ(m_host.m_previews, 0) << "no file shown yet";
    showPng(wide);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 1.0f);
    // At scale 1, 800 x 300 is centred at ((500 - 800) / 2, (400 - 300) / 2) = (-150, 50).
    EXPECT_EQ(m_panel->img->geometry(), QRect(-150, 50, 800, 300));
    EXPECT_EQ(m_panel->img->cursor().shape(), Qt::OpenHandCursor);

    // The grabbed point follows the pointer; the picture's edges never come inside the box.
    QWidget* img = m_panel->img;
    // Points are in the picture widget's own coordinates. The move event carries the held left
    // button, so the widget sees a drag.
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(img, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), img->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(img, &move);
        QTest::mouseRelease(img, Qt::LeftButton, {}, to);
    };
    // Moving 100 to the left takes x from -150 to -250. The 30 down is dropped because the picture
    // is shorter than the box.
    drag(QPoint(400, 100), QPoint(300, 130));
    EXPECT_EQ(img->pos(), QPoint(-250, 50)) << "moved left, not down: the picture is lower";
    // A move of 400 to the left would reach -650, but x stops at 500 - 800 = -300, where the right
    // edges meet.
    drag(QPoint(400, 100), QPoint(0, 100));
    EXPECT_EQ(img->pos(), QPoint(-300, 50));
    // A move of 600 to the right would reach 300, but x stops at 0, where the left edges meet.
    drag(QPoint(100, 100), QPoint(700, 100));
    EXPECT_EQ(img->pos(), QPoint(0, 50));

    showPng(makePicture("fits.png", QSize(300, 200)));
    EXPECT_EQ(img->geometry(), QRect(100, 100, 300, 200));
    EXPECT_EQ(img->cursor().shape(), Qt::ArrowCursor);
    // A picture that fits inside the box stays centred at (100, 100), whatever the drag.
    drag(QPoint(10, 10), QPoint(60, 40));
    EXPECT_EQ(img->pos(), QPoint(100, 100));
}

TEST_F(ImagePanelTest, FitModesAreRadioItemsThatShowTheFileAgain) {
    EXPECT_TRUE(m_panel->AutoBestfit1->isChecked());
    // With a file set on the host, each of the two mode changes counts as one preview request.
    // Checking one mode unchecks the other.
    m_host.m_file = "/somewhere/a.png";
    m_panel->ActualSize1->trigger();
    EXPECT_FALSE(m_panel->AutoBestfit1->isChecked());
    m_panel->AutoBestfit1->trigger();
    EXPECT_FALSE(m_panel->ActualSize1->isChecked());
    EXPECT_EQ(m_host.m_previews, 2);
}

TEST_F(ImagePanelTest, PicturesLoadedByThePictureControlCannotBeTransformed) {
    if (!commandExists("convert"))
        GTEST_SKIP() << "ImageMagick's convert makes the GIF";
    const QString gif = m_folder.filePath("still.gif");
    // Makes a one-frame red 40 x 30 GIF, which is shown through the picture control loader.
    ASSERT_EQ(std::system(("convert -size 40x30 xc:red '" + gif.toStdString() + "'").c_str()), 0);
    const QList<QAction*> transforms{m_panel->rorate,
                                     m_panel->rotateleft,
                                     m_panel->leftrightmirror,
                                     m_panel->updownmirror,
                                     m_panel->SettoWallPaper1->menuAction(),
                                     m_panel->SaveasaJPEG1,
                                     m_panel->SaveasaBMP1};
    show(gif, ImageLoader::ViaPicture);
    // Turning, mirroring, wallpaper and saving are all disabled for this picture. Zoom still
    // works: from 1.0 the next step in is 1.2.
    for (QAction* transform : transforms)
        EXPECT_FALSE(transform->isEnabled()) << transform->text().toStdString();
    m_panel->zoomin->trigger();
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 1.2f);

    // Showing a PNG afterwards enables each of these again, and printing as well.
    showPng(makePicture("still.png", QSize(40, 30)));
    for (QAction* transform : transforms)
        EXPECT_TRUE(transform->isEnabled()) << transform->text().toStdString();
    EXPECT_TRUE(m_panel->Print2->isEnabled());
}

TEST_F(ImagePanelTest, PagesOfAMultiPageFileAreSteppedThroughWithinTheirEnds) {
    if (!commandExists("convert"))
        GTEST_SKIP() << "ImageMagick's convert makes the multi-page file";
    const QString pages = m_folder.filePath("pages.tif");
    ASSERT_EQ(std::system(("convert -size 64x48 xc:white xc:gray xc:black -compress Group4 '" +
                           pages.toStdString() + "'")
                              .c_str()),
              0);
    // The page controls appear, and the counter reads the shown page out of the page count.
    show(pages, ImageLoader::MultiPage, 6);
    EXPECT_TRUE(m_panel->EditPageAction->isVisible());
    EXPECT_TRUE(m_panel->ToolButton35->isVisible());
    EXPECT_EQ(m_panel->EditPage->text(), "1 / 3");
    EXPECT_EQ(m_panel->PageCount, 3);

    // ToolButton36 steps back and ToolButton35 steps forward. Each forward step starts a new
    // decode, which is waited for before the counter is read.
    m_panel->ToolButton36->trigger();
    EXPECT_FALSE(m_panel->isDecoding()) << "no page before the first";
    EXPECT_EQ(m_panel->PageIndex, 0);
    for (const char* expected : {"2 / 3", "3 / 3"}) {
        m_panel->ToolButton35->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_panel->isDecoding(); }, 10000));
        EXPECT_EQ(m_panel->EditPage->text(), expected);
    }
    // The third page was made black.
    EXPECT_EQ(m_panel->img->picture().pixelColor(0, 0), QColor(Qt::black));
    m_panel->ToolButton35->trigger();
    EXPECT_FALSE(m_panel->isDecoding()) << "no page after the last";
    EXPECT_EQ(m_panel->PageIndex, 2);

    // A single-page file still shows the counter, as 1 / 1.
    ASSERT_EQ(std::system(("convert -size 64x48 xc:white '" +
                           m_folder.filePath("one.tif").toStdString() + "'")
                              .c_str()),
              0);
    show(m_folder.filePath("one.tif"), ImageLoader::MultiPage, 6);
    EXPECT_EQ(m_panel->EditPage->text(), "1 / 1");

    // A flat PNG hides the page controls, including the button that saves the pages.
    showPng(makePicture("flat.png", QSize(10, 10)));
    EXPECT_FALSE(m_panel->EditPageAction->isVisible());
    EXPECT_FALSE(m_panel->ToolButton35->isVisible());
    EXPECT_FALSE(m_panel->ToolButton36->isVisible());
    EXPECT_FALSE(m_panel->ToolButton39->isVisible());
}

TEST_F(ImagePanelTest, APictureThatFailsToLoadLeavesTheViewAsItWas) {
    const QString good = makePicture("good.png", QSize(300, 200));
    showPng(good);
    // The host's front and kind are reset, so any failed load that sets them again will show up.
    m_host.m_front = nullptr;
    m_host.m_kind = lumetra::ViewerKind::Text;
    for (const QString& bad : {makeFile("bad.png", "\x89PNG\r\n\x1a\n garbage"),
                               makeFile("empty.tga", ""), makeFile("cut.pcx", "\x0a\x05\x01")}) {
        // The format number follows the extension: 4 for png, 7 for tga, 8 for pcx.
        const int format = bad.endsWith("png") ? 4 : bad.endsWith("tga") ? 7 : 8;
        show(bad, ImageLoader::LibraryImage, format);
        // Every failed load keeps the last good picture's info path and width.
        EXPECT_EQ(m_host.m_infoPath, good) << bad.toStdString();
        EXPECT_EQ(m_host.m_front, nullptr);
        EXPECT_EQ(m_host.m_kind, lumetra::ViewerKind::Text);
        EXPECT_EQ(m_panel->ImageWidth, 300);
    }

    // A Photoshop file that fails shows an empty picture of size 0 x 0.
    show(makeFile("bad.psd", "8BPS broken"), ImageLoader::Psd);
    // Unlike the others, the failed Photoshop file replaces the shown picture and its info.
    EXPECT_EQ(m_host.m_infoPath, m_folder.filePath("bad.psd"));
    EXPECT_EQ(m_host.m_panels[4], "0x0");
    EXPECT_EQ(m_host.m_panels[5], "100%");
    EXPECT_TRUE(m_panel->img->picture().isNull());
}

TEST_F(ImagePanelTest, OnlyThePictureSelectedLastIsShown) {
    const QString first = makePicture("first.png", QSize(3000, 2000));
    const QString second = makePicture("second.png", QSize(30, 20));
    // The spy records each decodeEnded with its request first and, second, whether the picture was
    // delivered.
    QSignalSpy ended(m_panel.get(), &ImagePanel::decodeEnded);
    m_host.m_file = first;
    m_panel->ShowImage(ImageLoader::LibraryImage, 0, 4);
    m_host.m_file = second;
    // The second request arrives before the large first decode is done. The first decode still
    // ends, but only the second picture is shown.
    m_panel->ShowImage(ImageLoader::LibraryImage, 0, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_panel->isDecoding(); }, 10000));
    // Also waits for the first decode to end, so a late delivery of it would show in the checks
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return decodeOfEnded(ended, first); }, 10000));
    EXPECT_EQ(m_host.m_infoPath, second);
    EXPECT_EQ(m_panel->ImageWidth, 30);

    // A decode dropped for a file of another kind is never shown.
    const QString third = makePicture("third.png", QSize(3000, 2000));
    // Cleared so that any delivery of the dropped decode would set it again.
    m_host.m_infoPath.clear();
    m_host.m_file = third;
    m_panel->ShowImage(ImageLoader::LibraryImage, 0, 4);
    m_panel->dropPendingDecode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return decodeOfEnded(ended, third); }, 10000));
    EXPECT_FALSE(ended.last().at(1).toBool()) << "dropped, not delivered";
    EXPECT_TRUE(m_host.m_infoPath.isEmpty());
}

TEST_F(ImagePanelTest, ALargeJpegIsDecodedSmallForTheFitAndInFullWhenZoomedIn) {
    const QString photo = makePicture("photo.jpg", QSize(4000, 3000), "jpeg");
    // 4000 x 3000 in 500 x 400 fits at 0.125, shown as 13%. The decode is reduced, yet at least
    // 500 pixels wide.
    show(photo, ImageLoader::Jpeg);
    EXPECT_EQ(m_host.m_panels[4], "4000x3000");
    EXPECT_EQ(m_host.m_panels[3], "24bit");
    EXPECT_EQ(m_host.m_panels[5], "13%");
    EXPECT_LT(m_panel->img->picture().width(), 4000);
    EXPECT_GE(m_panel->img->picture().width(), 500);

    // Six steps in from the fitted scale reach 1.0. There the reduced picture is not enough, and
    // the full 4000-wide decode follows.
    for (int press = 0; press < 6; ++press)
        m_panel->ApplyZoom(true);
    EXPECT_FLOAT_EQ(m_panel->ZoomFactor, 1.0f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->img->picture().width() == 4000; }, 10000));
    EXPECT_EQ(m_panel->img->size(), QSize(4000, 3000));
}

TEST_F(ImagePanelTest, AJpeg2000PictureShowsAFirstLookAndIsSharpenedForTheFit) {
    if (!commandExists("opj_compress"))
        GTEST_SKIP() << "opj_compress makes the JPEG 2000 file";
    const QString source = makePicture("source.ppm", QSize(1024, 768), "ppm");
    const QString jp2 = m_folder.filePath("picture.jp2");
    // opj_compress builds the JPEG 2000 file from a PPM written by Qt.
    ASSERT_EQ(std::system(("opj_compress -i '" + source + "' -o '" + jp2 + "' >/dev/null")
                              .toLocal8Bit()
                              .constData()),
              0);
    QSignalSpy ended(m_panel.get(), &ImagePanel::decodeEnded);
    show(jp2, ImageLoader::LibraryImage, 11);
    EXPECT_EQ(m_host.m_panels[4], "1024x768");
    // The first look at 128 wide is 1024 halved three times.
    EXPECT_EQ(m_panel->img->picture().width(), 128) << "three levels down";
    // The level that covers 500 x 375 is 512 x 384; the full size is never decoded for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel->img->picture().width() == 512; }, 10000));
    EXPECT_FALSE(m_panel->isSharpening()) << "nothing more is asked for";
    // Each request that ended had a fit size set.
    for (const QList<QVariant>& signal : ended)
        EXPECT_FALSE(signal.at(0).value<ImageRequest>().fitSize.isEmpty());
    EXPECT_EQ(m_panel->img->picture().width(), 512);
}

// Re-fitting a fitted size can lose a pixel to truncation (4000 x 3000 fitted into 501 wide is
// 501 x 375, which fits back into 500 x 375); each sharper decode must still be larger than the
// picture shown, or asking again for it never ends.
TEST_F(ImagePanelTest, BestFitSettlesAtEveryBoxSizeWithAPictureAsSharpAsTheBox) {
    struct Case {
        const char* name;
        QSize size;
        ImageLoader loader;
        int format;
        const char* makeWith; // a tool the fixture needs, or null
    };
    // The cases cover the JPEG loader and the library loader reading a JPEG 2000 file.
    const QList<Case> cases{
        {"photo.jpg", QSize(4000, 3000), ImageLoader::Jpeg, 0, nullptr},
        {"picture.jp2", QSize(1024, 768), ImageLoader::LibraryImage, 11, "opj_compress"}};
    for (const Case& c : cases) {
        if (c.makeWith && !commandExists(c.makeWith)) {
            // A missing tool fails the case instead of skipping it, so the JPEG 2000 check is
            // never silently left out.
            ADD_FAILURE() << c.makeWith << " makes " << c.name << "; install it";
            continue;
        }
        QString path;
        if (c.loader == ImageLoader::Jpeg) {
            path = makePicture(c.name, c.size, "jpeg");
        } else {
            const QString source = makePicture("source.ppm", c.size, "ppm");
            path = m_folder.filePath(c.name);
            // With -n 6 the file gets six resolution levels.
            ASSERT_EQ(
                std::system(("opj_compress -n 6 -i '" + source + "' -o '" + path + "' >/dev/null")
                                .toLocal8Bit()
                                .constData()),
                0);
        }
        // The box starts below the swept widths, so the first box in the sweep already changes the
        // fit.
        setBoxSize(QSize(495, 400));
        show(path, c.loader, c.format);
        // The heights sit around 375 and 384, which are the fitted height of 4000 x 3000 and the
        // height of the 512 x 384 level. The widths cross 500 and 512. Together they test where
        // truncation and the choice of level change.
        for (const int height : {375, 384, 385, 386, 400}) {
            for (int width = 495; width <= 520; ++width) {
                const QString where = QString("%1 in %2 x %3").arg(c.name).arg(width).arg(height);
                setBoxSize(QSize(width, height));
                // Waits until no decode or sharpening is pending, so a panel that keeps asking
                // again fails here.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return !m_panel->isDecoding() && !m_panel->isSharpening(); }, 10000))
                    << where.toStdString();
                const QSize drawn = m_panel->img->drawnDeviceSize();
                const QSize picture = m_panel->img->picture().size();
                // The decoded picture must cover every drawn device pixel, in both directions.
                EXPECT_TRUE(picture.width() >= drawn.width() && picture.height() >= drawn.height())
                    << where.toStdString() << ": drawn " << drawn.width() << "x" << drawn.height()
                    << " from " << picture.width() << "x" << picture.height();
            }
        }
    }
}

TEST_F(ImagePanelTest, MetafilesShowAsPicturesAndDamagedOnesAsTheViewersError) {
    WmfWriter wmf(QRect(0, 0, 1440, 720), 1440);
    // One red rectangle covers the whole frame, so the centre pixel (48, 24) of the shown picture
    // is red.
    wmf.solidBrush(Qt::red).select(0).rectangle(0, 0, 1440, 720);
    show(makeFile("drawing.wmf", wmf.bytes()), ImageLoader::Metafile);
    EXPECT_EQ(m_host.m_kind, lumetra::ViewerKind::Image);
    EXPECT_EQ(m_panel->ImageWidth, 96);
    EXPECT_EQ(m_panel->ImageHeight, 48);
    EXPECT_EQ(m_panel->img->picture().pixelColor(48, 24), QColor(Qt::red));

    m_host.m_kind = lumetra::ViewerKind::None;
    // The first 30 bytes alone make a damaged metafile. The host gets the viewer's error notice,
    // and its kind stays None.
    show(makeFile("cut.wmf", wmf.bytes().left(30)), ImageLoader::Metafile);
    EXPECT_TRUE(m_host.m_notice.startsWith("ErrorCode=8:")) << m_host.m_notice.toStdString();
    EXPECT_EQ(m_host.m_kind, lumetra::ViewerKind::None);
}

} // namespace
