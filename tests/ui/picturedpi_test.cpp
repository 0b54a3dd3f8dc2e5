#include "imagepanelfixture.h"
#include "pillowreference.h"
#include "viewers/image/picturecontrol.h"
#include "widgets/userdialogs.h"

#include <QProcess>
#include <cmath>

using lumetra::ImageLoader;

namespace {

// A picture's resolution goes with it into the JPEG and BMP files saved from it, turned with
// the picture. Pillow reads it back.
class PictureDpiTest : public ImagePanelTest {
protected:
    void SetUp() override {
        ImagePanelTest::SetUp();
        if (!commandExists("convert") || !PillowReference::available())
            GTEST_SKIP() << "ImageMagick writes the pictures, Pillow reads the saved ones";
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.saveFileName = [this](const UserDialogs::SaveRequest&) {
            return m_savePaths.isEmpty() ? QString() : m_savePaths.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
    }
    void TearDown() override { UserDialogs::setHandlers({}); }

    QString drawWithImageMagick(const QString& name, const QString& arguments) {
        const QString path = m_folder.filePath(name);
        const QString command = QString("convert %1 '%2'").arg(arguments, path);
        EXPECT_EQ(std::system(command.toLocal8Bit().constData()), 0) << command.toStdString();
        return path;
    }

    // The horizontal and vertical dots per inch Pillow reads, rounded.
    static QSize dpiOf(const QString& path) {
        QProcess python;
        python.start(PillowReference::python(),
                     {"-c",
                      "import sys\nfrom PIL import Image\n"
                      "x, y = Image.open(sys.argv[1]).info.get('dpi', (0, 0))\n"
                      "print(round(x), round(y))",
                      path});
        EXPECT_TRUE(python.waitForFinished(30000));
        const QList<QByteArray> parts = python.readAllStandardOutput().trimmed().split(' ');
        return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
    }

    // Saves the picture as shown in both formats and gives the resolution of each file.
    QList<QSize> saveBoth(const QString& stem) {
        m_savePaths << m_folder.filePath(stem + ".jpg") << m_folder.filePath(stem + ".bmp");
        m_panel->SaveasaJPEG1->trigger();
        m_panel->SaveasaBMP1->trigger();
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
        return {dpiOf(m_folder.filePath(stem + ".jpg")), dpiOf(m_folder.filePath(stem + ".bmp"))};
    }

    QStringList m_messages;
    QStringList m_savePaths;
};

TEST_F(PictureDpiTest, APhotoshopDocumentsResolutionIsSavedTurnedWithThePicture) {
    const QString psd = drawWithImageMagick(
        "document.psd",
        "-size 37x23 plasma:fractal -depth 8 -units PixelsPerInch -density 300x150");
    show(psd, ImageLoader::Psd);
    ASSERT_EQ(m_panel->img->picture().size(), QSize(37, 23));
    EXPECT_EQ(saveBoth("asloaded"), (QList<QSize>{QSize(300, 150), QSize(300, 150)}));
    m_panel->rorate->trigger();
    EXPECT_EQ(saveBoth("turned"), (QList<QSize>{QSize(150, 300), QSize(150, 300)}));
    m_panel->leftrightmirror->trigger();
    EXPECT_EQ(saveBoth("mirrored"), (QList<QSize>{QSize(150, 300), QSize(150, 300)}));
}

// A JPEG shown reduced is decoded again at its full size for saving; its resolution stays.
TEST_F(PictureDpiTest, APictureDecodedAgainAtFullSizeKeepsItsResolution) {
    const QString jpeg = drawWithImageMagick(
        "photo.jpg", "-size 2400x1800 xc:gray40 -units PixelsPerInch -density 300x150");
    show(jpeg, ImageLoader::Jpeg);
    ASSERT_LT(m_panel->img->picture().width(), 2400);
    m_panel->rotateleft->trigger();
    EXPECT_EQ(saveBoth("photo-turned"), (QList<QSize>{QSize(150, 300), QSize(150, 300)}));
    EXPECT_EQ(QImage(m_folder.filePath("photo-turned.bmp")).size(), QSize(1800, 2400));
}

} // namespace
