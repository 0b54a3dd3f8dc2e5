/*
 * Checks how the main window's image panel shows pictures opened through OpenPath or reached with
 * bnextClick, using MainWindowFixture's window and temporary folders. makePicture writes a
 * one-colour PNG of a chosen size, waitForPicture polls until PanelImg stops decoding, and
 * decodeOfEnded searches a spy on decodeEnded for the request of one path. A decode that ends with
 * false as its second argument was dropped rather than shown. The tests use this to prove that a
 * slow picture never takes the panel back from a later selection or from a switched-off preview.
 */
#include "app/statuspanels.h"
#include "tests/ui/mainwindowfixture.h"
#include "viewers/image/imagepanel.h"
#include "viewers/text/textpanel.h"
#include "widgets/filerowlist.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTreeWidget>
#include <algorithm>

namespace {

class ImageViewerTest : public MainWindowFixture {
protected:
    // A failed save fails the test but does not return early, so the caller still gets the path.
    QString makePicture(const QString& name, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        const QString path = files() + '/' + name;
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    bool waitForPicture(TForm1& form) {
        return waitFor([&] { return !form.PanelImg->isDecoding(); });
    }
    // Whether a decode of the file is over, shown or dropped.
    static bool decodeOfEnded(const QSignalSpy& ended, const QString& path) {
        // Every signal the spy has recorded counts, so the spy must exist before the file is
        // opened or the decode's end can be missed.
        return std::any_of(ended.begin(), ended.end(), [&](const QList<QVariant>& signal) {
            return signal.at(0).value<ImageRequest>().path == path;
        });
    }
};

TEST_F(ImageViewerTest, APictureSelectedInTheListIsShownInTheImagePanel) {
    const QString picture = makePicture("a.png", QSize(64, 32));
    TForm1& form = start();
    // With a window this size the 64x32 picture fits unshrunk, and panel 5 is expected to read
    // 100%.
    form.resize(1000, 800);
    form.OpenPath(picture);
    ASSERT_TRUE(waitForPicture(form));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelImg);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Image);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + picture);
    EXPECT_EQ(form.StatusBar1->panelText(4), "64x32");
    EXPECT_EQ(form.StatusBar1->panelText(5), "100%");
}

TEST_F(ImageViewerTest, APictureStillDecodingIsNotShownOverTheNextSelection) {
    // 3000x3000 keeps the decode running long enough for the text file to be opened before it
    // ends.
    const QString picture = makePicture("big.png", QSize(3000, 3000));
    const QString text = makeFile("notes.txt", QByteArray("words"));
    TForm1& form = start();
    QSignalSpy ended(form.PanelImg, &ImagePanel::decodeEnded);
    form.OpenPath(picture);
    form.OpenPath(text);
    ASSERT_TRUE(waitFor([&] { return decodeOfEnded(ended, picture); }));
    EXPECT_FALSE(ended.last().at(1).toBool()) << "dropped, not delivered";
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelRichedit);
    EXPECT_EQ(form.shownKind(), lumetra::ViewerKind::Text);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + text);
}

TEST_F(ImageViewerTest, SwitchingThePreviewOffDropsAPictureStillDecoding) {
    const QString picture = makePicture("big.png", QSize(3000, 3000));
    TForm1& form = start();
    const QString caption = form.windowTitle();
    QSignalSpy ended(form.PanelImg, &ImagePanel::decodeEnded);
    form.OpenPath(picture);
    form.SetPreviewEnabled(false);
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);
    ASSERT_TRUE(waitFor([&] { return decodeOfEnded(ended, picture); }));
    EXPECT_FALSE(ended.last().at(1).toBool()) << "dropped, not delivered";
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelBlank);
    EXPECT_TRUE(form.PanelBlank->text().isEmpty());
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_NE(form.shownKind(), lumetra::ViewerKind::Image);

    // Switched on again, the current file is shown after all.
    form.SetPreviewEnabled(true);
    ASSERT_TRUE(waitForPicture(form));
    EXPECT_EQ(form.pcontent->currentWidget(), form.PanelImg);
    EXPECT_EQ(form.windowTitle(), "Lumetra 3.5 - " + picture);
}

TEST_F(ImageViewerTest, SteppingThroughAListDecodesTheNextPictureAhead) {
    TForm1& form = start();
    const QStringList pictures = {makePicture("1.png", QSize(900, 700)),
                                  makePicture("2.png", QSize(800, 600)),
                                  makePicture("3.png", QSize(700, 500))};
    for (const QString& path : pictures)
        new QTreeWidgetItem(form.slist, {path, "", "PNG", ""});
    form.PageControl1->setCurrentIndex(1);
    QSignalSpy ended(form.PanelImg, &ImagePanel::decodeEnded);
    form.bnextClick();
    ASSERT_TRUE(waitForPicture(form));
    EXPECT_EQ(form.StatusBar1->panelText(4), "900x700");
    ASSERT_TRUE(waitFor([&] { return decodeOfEnded(ended, pictures[1]); }))
        << "the second picture is read ahead";

    form.bnextClick();
    // Checked right after the click with no waiting: only the picture read ahead can appear
    // without a new decode.
    EXPECT_FALSE(form.PanelImg->isDecoding()) << "shown at once";
    EXPECT_EQ(form.StatusBar1->panelText(4), "800x600");
    EXPECT_EQ(form.currentFile(), pictures[1]);
}

} // namespace
