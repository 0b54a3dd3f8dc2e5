/*
 * Checks what the image panel makes from the picture it shows: turned and mirrored pixels, saved
 * JPEG and BMP files, printed PDF pages, the pages of a multi-page file written one file each, and
 * the wallpaper bitmap with the commands sent to the desktop. The fixture swaps the user dialogs
 * for scripted handlers. Each test queues its answers, triggers one of the panel's actions, and
 * then reads back the recorded requests and messages and the files written into the temporary
 * folder.
 */
#include "imagepanelfixture.h"
#include "viewers/image/picturecontrol.h"
#include "widgets/userdialogs.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The image panel with its dialogs scripted: save dialogs answer from m_savePaths, the
// folder dialog with m_folderAnswer, printing goes to a PDF file.
class ImageOutputTest : public ImagePanelTest {
protected:
    // The base SetUp runs first, so the panel and the temporary folder exist before the handlers
    // refer to m_folder.
    void SetUp() override {
        ImagePanelTest::SetUp();
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.saveFileName = [this](const UserDialogs::SaveRequest& request) {
            m_saveRequests << request;
            // Each save dialog takes the next queued path, in order. An empty queue answers with
            // an empty string, which the tests treat as a cancelled dialog.
            return m_savePaths.isEmpty() ? QString() : m_savePaths.takeFirst();
        };
        dialogs.folder = [this](const QString& caption) {
            m_folderCaptions << caption;
            return m_folderAnswer;
        };
        // Printing never reaches a real printer. The printer is switched to PDF output into
        // printed.pdf in the temporary folder, and returning true accepts the dialog.
        dialogs.printer = [this](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_folder.filePath("printed.pdf"));
            return true;
        };
        UserDialogs::setHandlers(dialogs);
    }
    // The handlers capture this fixture, so they are replaced before the fixture is destroyed.
    void TearDown() override { UserDialogs::setHandlers({}); }

    // A picture whose four quadrants differ, so that turns show in the pixels.
    QString makeQuadrants(const QString& name, QSize size, const char* format = nullptr) {
        // Top-left is red, bottom-left blue, top-right green and bottom-right white. For 100 x 50
        // the split falls at x 50 and y 25.
        QImage picture(size, QImage::Format_RGB32);
        const int w = size.width() / 2;
        const int h = size.height() / 2;
        picture.fill(Qt::red);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y,
                                 x < w ? (y < h ? qRgb(255, 0, 0) : qRgb(0, 0, 255))
                                       : (y < h ? qRgb(0, 255, 0) : qRgb(255, 255, 255)));
        const QString path = m_folder.filePath(name);
        // Quality 100 keeps JPEG colours close enough for near() to match them.
        EXPECT_TRUE(picture.save(path, format, 100));
        return path;
    }

    QStringList m_messages;
    QStringList m_savePaths;
    QList<UserDialogs::SaveRequest> m_saveRequests;
    QString m_folderAnswer;
    QStringList m_folderCaptions;
};

// JPEG encoding and PDF rendering shift colours, so each channel may differ from the expected
// value by up to 39.
bool near(QRgb colour, QRgb expected) {
    return qAbs(qRed(colour) - qRed(expected)) < 40 &&
           qAbs(qGreen(colour) - qGreen(expected)) < 40 &&
           qAbs(qBlue(colour) - qBlue(expected)) < 40;
}

TEST_F(ImageOutputTest, TurningSwapsTheSizeAndKeepsTheLoadedSizeInTheStatusBar) {
    const QString bmp = makeQuadrants("wide.bmp", QSize(100, 50), "bmp");
    show(bmp, lumetra::ImageLoader::Bitmap);
    EXPECT_EQ(m_panel->BitmapDepth, lumetra::BitmapDepth::Bits24);
    // Turning right makes 100 x 50 into 50 x 100. That fits the 500 x 400 box at scale 1, centred
    // at ((500 - 50) / 2, (400 - 100) / 2) = (225, 150). Status bar panel 4 still shows the size
    // as it was loaded.
    m_panel->rorate->trigger();
    EXPECT_EQ(m_panel->ImageWidth, 50);
    EXPECT_EQ(m_panel->ImageHeight, 100);
    EXPECT_EQ(m_panel->img->pictureSize(), QSize(50, 100));
    EXPECT_EQ(m_panel->img->size(), QSize(50, 100)) << "placed at the fitted scale 1";
    EXPECT_EQ(m_panel->img->pos(), QPoint(225, 150));
    EXPECT_EQ(m_host.m_panels[4], "100x50");
    // The top-left (red) quadrant is now top-right.
    EXPECT_EQ(m_panel->img->picture().pixel(49, 0), qRgb(255, 0, 0));
    // On a turn to the right, the blue bottom-left quadrant comes to the top left.
    EXPECT_EQ(m_panel->img->picture().pixel(0, 0), qRgb(0, 0, 255));

    // Turning left undoes the turn. The left-right mirror then brings the green top-right quadrant
    // to the top left, and the up-down mirror after it brings the white bottom-right one.
    m_panel->rotateleft->trigger();
    m_panel->leftrightmirror->trigger();
    EXPECT_EQ(m_panel->img->picture().pixel(0, 0), qRgb(0, 255, 0));
    m_panel->updownmirror->trigger();
    EXPECT_EQ(m_panel->img->picture().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(m_panel->img->pictureSize(), QSize(100, 50));
}

TEST_F(ImageOutputTest, ATurnedPictureIsSavedTurnedAndTheShownFileIsNotTouched) {
    const QString shown = makeQuadrants("photo.jpg", QSize(100, 50), "jpeg");
    // The file's bytes are read before it is shown, so that after both saves it can be checked as
    // unchanged.
    QFile original(shown);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    show(shown, lumetra::ImageLoader::Jpeg);
    m_panel->rorate->trigger();

    const QString jpeg = m_folder.filePath("turned.jpg");
    m_savePaths << jpeg;
    m_panel->SaveasaJPEG1->trigger();
    ASSERT_EQ(m_saveRequests.size(), 1);
    EXPECT_EQ(m_saveRequests[0].title, "Save as a JPEG");
    EXPECT_EQ(m_saveRequests[0].defaultSuffix, "jpg");
    EXPECT_TRUE(m_saveRequests[0].filter.startsWith("JPEG images(*.jpg,*.jpeg)"));
    // The save dialog opens in the folder of the shown file.
    EXPECT_EQ(m_saveRequests[0].folder, m_folder.path());
    const QImage saved(jpeg);
    EXPECT_EQ(saved.size(), QSize(50, 100));
    // The red quadrant, top-left before the turn, now lies near the top-right corner of the 50 x
    // 100 file.
    EXPECT_TRUE(near(saved.pixel(45, 5), qRgb(255, 0, 0)));
    EXPECT_TRUE(m_messages.isEmpty());

    const QString bmp = m_folder.filePath("turned.bmp");
    m_savePaths << bmp;
    m_panel->SaveasaBMP1->trigger();
    EXPECT_EQ(m_saveRequests[1].title, "Save as a BMP");
    EXPECT_EQ(m_saveRequests[1].defaultSuffix, "bmp");
    EXPECT_EQ(QImage(bmp).size(), QSize(50, 100));

    ASSERT_TRUE(original.seek(0));
    EXPECT_EQ(original.readAll(), before);
    // No temporary or backup file is left beside the saved ones.
    EXPECT_TRUE(QDir(m_folder.path()).entryList({"*.tmp", ".*.tmp", "*~"}, QDir::Files).isEmpty());
}

TEST_F(ImageOutputTest, ABitmapThatCannotBeSavedIsReported) {
    show(makeQuadrants("a.png", QSize(20, 10)), lumetra::ImageLoader::LibraryImage, 4);
    // This folder does not exist, so writing the BMP fails and the user is told.
    m_savePaths << m_folder.filePath("missing/folder/a.bmp");
    m_panel->SaveasaBMP1->trigger();
    EXPECT_EQ(m_messages, QStringList{"Failed to save it. Please check the file name."});
    m_messages.clear();
    m_panel->SaveasaBMP1->trigger(); // cancelled: nothing happens
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ImageOutputTest, APictureShownReducedIsSavedAtItsFullSize) {
    const QString photo = makeQuadrants("big.jpg", QSize(4000, 3000), "jpeg");
    show(photo, lumetra::ImageLoader::Jpeg);
    // The shown decode is smaller than the file. The save therefore has to decode the file again
    // at 4000 x 3000 and turn that, not the picture on screen.
    ASSERT_LT(m_panel->img->picture().width(), 4000);
    m_panel->rotateleft->trigger();
    const QString bmp = m_folder.filePath("big.bmp");
    m_savePaths << bmp;
    m_panel->SaveasaBMP1->trigger();
    const QImage saved(bmp);
    EXPECT_EQ(saved.size(), QSize(3000, 4000));
    // Turned left, the top-right (green) quadrant is now top-left.
    EXPECT_TRUE(near(saved.pixel(10, 10), qRgb(0, 255, 0)));
}

// A picture shown from a reduced decode needs the file again for its full size. When the
// file is gone or no longer holds that picture, the user is told and nothing is written,
// printed or set: the reduced picture never stands in for the full one.
TEST_F(ImageOutputTest, NothingIsMadeOfAReducedPictureWhoseFileCannotBeReadAgain) {
    QStringList commands;
    // The wallpaper service runs no programs here. Each command is recorded as one string and
    // reported as succeeding, so any recorded command means a wallpaper was set.
    m_panel->setWallpaperService(Wallpaper(
        [&](const QString& program, const QStringList& arguments) {
            commands << program + ' ' + arguments.join(' ');
            return Wallpaper::CommandResult{0, {}};
        },
        QProcessEnvironment()));
    // Program paths under the temporary folder put the wallpaper bitmap there, at the path checked
    // below.
    m_host.m_paths = lumetra::ProgramPaths::under(m_folder.path().toStdString());
    const QString original = makeQuadrants("original.jpg", QSize(4000, 3000), "jpeg");
    const QString pdf = m_folder.filePath("printed.pdf");
    const QString wallpaper = m_folder.filePath("wallpaperfromvistrel2.bmp");

    enum class Damage { Removed, Replaced, GarbledInPlace };
    enum class Output { Jpeg, Bmp, Print, Wallpaper };
    // Three damages times four outputs give twelve runs. Each run shows a fresh copy of the
    // original, because every damage spoils the shown file.
    int run = 0;
    for (const Damage damage : {Damage::Removed, Damage::Replaced, Damage::GarbledInPlace}) {
        for (const Output output : {Output::Jpeg, Output::Bmp, Output::Print, Output::Wallpaper}) {
            const QString what = QString("damage %1, output %2").arg(int(damage)).arg(int(output));
            const QString shown = m_folder.filePath(QString("shown%1.jpg").arg(++run));
            ASSERT_TRUE(QFile::copy(original, shown));
            show(shown, lumetra::ImageLoader::Jpeg);
            // The picture must be shown reduced, or the outputs would not need to read the file
            // again.
            ASSERT_LT(m_panel->img->picture().width(), 4000) << what.toStdString();

            QFile file(shown);
            switch (damage) {
            case Damage::Removed:
                ASSERT_TRUE(file.remove());
                break;
            case Damage::Replaced:
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("not a picture any more");
                file.close();
                break;
            case Damage::GarbledInPlace: {
                // Same size and time: only decoding it again tells.
                const QDateTime modified = QFileInfo(shown).lastModified();
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Overwrites every byte with 'x', keeping the file's size, and then restores its
                // modification time.
                file.write(QByteArray(int(file.size()), 'x'));
                ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
                file.close();
                break;
            }
            }

            // Saves are queued to this path, so its absence afterwards proves nothing was written.
            const QString saved = m_folder.filePath(QString("saved%1").arg(run));
            switch (output) {
            case Output::Jpeg:
                m_savePaths << saved;
                m_panel->SaveasaJPEG1->trigger();
                break;
            case Output::Bmp:
                m_savePaths << saved;
                m_panel->SaveasaBMP1->trigger();
                break;
            case Output::Print:
                m_panel->Print2->trigger();
                break;
            case Output::Wallpaper:
                m_panel->Centered1->trigger();
                break;
            }
            // Each of the twelve combinations must give exactly one message, and it must name the
            // damaged file.
            ASSERT_EQ(m_messages.size(), 1) << what.toStdString();
            EXPECT_TRUE(m_messages[0].startsWith("The picture cannot be read again from " + shown))
                << m_messages[0].toStdString();
            m_messages.clear();
            EXPECT_FALSE(QFile::exists(saved)) << what.toStdString();
            EXPECT_FALSE(QFile::exists(pdf)) << what.toStdString();
            EXPECT_FALSE(QFile::exists(wallpaper)) << what.toStdString();
            EXPECT_TRUE(commands.isEmpty()) << what.toStdString();
            EXPECT_LT(m_panel->img->picture().width(), 4000) << "the picture shown stays";
        }
    }
}

TEST_F(ImageOutputTest, PrintingPutsThePictureAtPrinterScaleOnOnePage) {
    // The test is skipped where pdftoppm is absent, because the page is checked by rendering it.
    if (!commandExists("pdftoppm"))
        GTEST_SKIP() << "pdftoppm renders the printed page";
    // At the screen's resolution this picture is an inch wide and half an inch high.
    const int dpi = m_panel->logicalDpiX();
    // The picture is dpi x dpi / 2 pixels, so at printer scale its red quadrant is half an inch by
    // a quarter inch.
    show(makeQuadrants("print.png", QSize(dpi, dpi / 2)), lumetra::ImageLoader::LibraryImage, 4);
    m_panel->ToolButton101->trigger();
    const QString pdf = m_folder.filePath("printed.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess info;
    info.start("pdfinfo", {pdf});
    // The page count is checked only where pdfinfo runs and finishes within waitForFinished's
    // default wait.
    if (info.waitForFinished()) {
        const QString text = QString::fromLatin1(info.readAllStandardOutput());
        EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
    }
    QProcess render;
    // With -singlefile the output is named page.png, with no page number added.
    render.start("pdftoppm", {"-r", "100", "-png", "-singlefile", pdf, m_folder.filePath("page")});
    ASSERT_TRUE(render.waitForFinished(20000));
    const QImage page(m_folder.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // The red quadrant's extent at 100 dots per inch: half an inch by a quarter inch.
    QRect red;
    // The red extent is the bounding box of every pixel that is near red.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (near(page.pixel(x, y), qRgb(255, 0, 0)))
                red |= QRect(x, y, 1, 1);
        }
    }
    // At 100 dots per inch, half an inch is 50 pixels and a quarter inch is 25. Two pixels are
    // allowed for edge rendering.
    EXPECT_NEAR(red.width(), 50, 2);
    EXPECT_NEAR(red.height(), 25, 2);
    // A left edge above 0 shows the picture does not start at the page's very edge.
    EXPECT_GT(red.left(), 0);
}

TEST_F(ImageOutputTest, ThePagesOfAMultiPageFileAreSavedOneFileEach) {
    if (!commandExists("convert"))
        GTEST_SKIP() << "ImageMagick's convert makes the multi-page file";
    const QString scan = m_folder.filePath("scan.tif");
    // Makes three 64 x 48 pages, white, gray and black, in one Group 4 compressed TIFF.
    ASSERT_EQ(std::system(("convert -size 64x48 xc:white xc:gray xc:black -compress Group4 '" +
                           scan.toStdString() + "'")
                              .c_str()),
              0);
    show(scan, lumetra::ImageLoader::MultiPage, 6);
    QDir(m_folder.path()).mkdir("pages");
    m_folderAnswer = m_folder.filePath("pages");
    // The pages are written into the answered folder. Each is named after the file, with _page_
    // and a number counting from 1.
    m_panel->ToolButton39->trigger();
    EXPECT_EQ(m_folderCaptions, QStringList{"Select a directory to save the files:"});
    EXPECT_EQ(m_messages, QStringList{"3 files saved!"});
    EXPECT_EQ(QDir(m_folderAnswer).entryList(QDir::Files),
              (QStringList{"scan_page_1.tif", "scan_page_2.tif", "scan_page_3.tif"}));

    m_messages.clear();
    m_folderAnswer.clear(); // cancelled
    m_panel->ToolButton39->trigger();
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ImageOutputTest, TheWallpaperBitmapIsWrittenAndTheDesktopTold) {
    QStringList commands;
    QProcessEnvironment environment;
    // The desktop is taken from the environment given to the service, not from the test process's
    // own environment.
    environment.insert("XDG_CURRENT_DESKTOP", "GNOME");
    m_panel->setWallpaperService(Wallpaper(
        [&](const QString& program, const QStringList& arguments) {
            commands << program + ' ' + arguments.join(' ');
            return Wallpaper::CommandResult{0, {}};
        },
        environment));
    m_host.m_paths = lumetra::ProgramPaths::under(m_folder.path().toStdString());
    show(makeQuadrants("w.png", QSize(40, 20)), lumetra::ImageLoader::LibraryImage, 4);
    // The picture is turned first, so a 20 x 40 bitmap shows that the turn was applied.
    m_panel->rorate->trigger();
    m_panel->Tiled1->trigger();
    const QString bitmap = m_folder.filePath("wallpaperfromvistrel2.bmp");
    EXPECT_EQ(QImage(bitmap).size(), QSize(20, 40));
    // Choosing Tiled must reach the desktop as a picture-options argument with the value
    // wallpaper.
    EXPECT_TRUE(commands.join('\n').contains("picture-options wallpaper"))
        << commands.join('\n').toStdString();
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace
