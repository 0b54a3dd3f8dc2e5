#include "thumbnailfixture.h"
#include "widgets/thumbnailcache.h"
#include "widgets/thumbnailmaker.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

using namespace thumbnailfixture;
using ThumbnailMaker::Thumbnail;

namespace {

class ThumbnailCacheTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pictures.isValid());
        ASSERT_TRUE(m_cacheHome.isValid());
    }

    QString path(const QString& name) const { return m_pictures.path() + u'/' + name; }

    Thumbnail make(const QString& file, ThumbnailCache::Flavor flavor = ThumbnailCache::Normal) {
        return ThumbnailMaker::make(file, m_table, m_cache, flavor);
    }

    static QRgb middle(const QImage& image) {
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    TemporaryFolder m_pictures;
    TemporaryFolder m_cacheHome;
    ThumbnailCache m_cache{m_cacheHome.path() + "/thumbnails"};
    const lumetra::FileTypeTable m_table = shippedFileTypes();
};

TEST(ThumbnailCache, UriIsQUrlsWithNamesKeptAsBytes) {
    const char* const names[] = {
        "/tmp/plain.png",
        "/tmp/a b/c#d?e%f.png",
        "/tmp/[x]!$&'()*+,;=:@~-_.png",
        "/tmp/\"<>\\^`{|}.png",
        "/tmp/caf\xC3\xA9 \xE2\x82\xAC.jpg",
        "/tmp/tab\there.png",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString path = QString::fromUtf8(name);
        EXPECT_EQ(ThumbnailCache::uriOf(path), QUrl::fromLocalFile(path).toEncoded());
    }
    // A Latin-1 name is no UTF-8: its byte is encoded as it stands.
    EXPECT_EQ(ThumbnailCache::uriOf(fromLocalPath("/tmp/caf\xE9.png")), "file:///tmp/caf%E9.png");
    EXPECT_EQ(ThumbnailCache::fileNameOf("file:///home/jens/photos/me.png"),
              "c6ee772d9e49320e97ec29a7eb5b1697.png"); // the standard's own example
}

TEST(ThumbnailCache, RootFollowsXdgCacheHome) {
    PrivateCacheHome home;
    EXPECT_EQ(ThumbnailCache::defaultRoot(), home.thumbnails());
    qputenv("XDG_CACHE_HOME", "relative/cache"); // ignored, as the standard says
    EXPECT_EQ(ThumbnailCache::defaultRoot(), qEnvironmentVariable("HOME") + "/.cache/thumbnails");
}

TEST_F(ThumbnailCacheTest, EntriesAreWhatOtherProgramsRead) {
    if (!PillowReference::available())
        GTEST_SKIP() << "Pillow reads the cache entries";
    struct Case {
        QString name;
        const char* format;
        QSize size;
        ThumbnailCache::Flavor flavor;
        QSize thumbnail;
    };
    const Case cases[] = {
        {"photo one.png", "png", {400, 300}, ThumbnailCache::Normal, {128, 96}},
        {"tall [2].jpg", "jpeg", {600, 1200}, ThumbnailCache::Large, {128, 256}},
        {"small.png", "png", {40, 30}, ThumbnailCache::Large, {40, 30}},
        {fromLocalPath("caf\xE9.png"), "png", {300, 300}, ThumbnailCache::Normal, {128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString& name = c.name;
        const QString file = path(name);
        ASSERT_TRUE(writePicture(m_pictures.path() + "/drawn", c.size, Qt::red, c.format));
        ASSERT_EQ(
            ::rename(localPath(m_pictures.path() + "/drawn").c_str(), localPath(file).c_str()), 0);
        ASSERT_TRUE(setModified(file, 1'600'000'000));

        const Thumbnail made = make(file, c.flavor);
        ASSERT_EQ(made.outcome, Thumbnail::Made);
        EXPECT_EQ(made.image.size(), c.thumbnail);
        EXPECT_EQ(made.modified, 1'600'000'000'000);

        const QByteArray uri = ThumbnailCache::uriOf(file);
        const QString stored = m_cache.thumbnailPath(uri, c.flavor);
        EXPECT_EQ(QFileInfo(stored).dir().dirName(),
                  c.flavor == ThumbnailCache::Large ? "large" : "normal");
        const auto entry = readEntry(stored);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->size, c.thumbnail);
        EXPECT_EQ(entry->uri.toLatin1(), uri);
        EXPECT_EQ(entry->uriPathHex, hexOfPath(file));
        EXPECT_EQ(entry->mtime, "1600000000");
        EXPECT_EQ(entry->md5Name, QFileInfo(stored).fileName());
        EXPECT_EQ(entry->mode, 0600);
        EXPECT_EQ(entry->folderMode, 0700);
    }
    // Nothing but the entries: no temporary files left behind.
    EXPECT_EQ(QDir(m_cache.root() + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_EQ(QDir(m_cache.root() + "/large").entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ThumbnailCacheTest, AChangedFileGetsANewThumbnail) {
    const QString file = path("changing.png");
    ASSERT_TRUE(writePicture(file, {200, 100}, Qt::red, "png"));
    ASSERT_TRUE(setModified(file, 1'600'000'000));
    ASSERT_EQ(make(file).outcome, Thumbnail::Made);
    const Thumbnail again = make(file);
    EXPECT_EQ(again.outcome, Thumbnail::Found);
    EXPECT_EQ(middle(again.image), qRgb(255, 0, 0));

    ASSERT_TRUE(writePicture(file, {200, 100}, Qt::blue, "png"));
    ASSERT_TRUE(setModified(file, 1'600'000'100));
    const Thumbnail changed = make(file);
    EXPECT_EQ(changed.outcome, Thumbnail::Made);
    EXPECT_EQ(middle(changed.image), qRgb(0, 0, 255));
    const QImage stored(m_cache.thumbnailPath(ThumbnailCache::uriOf(file), ThumbnailCache::Normal));
    EXPECT_EQ(stored.text("Thumb::MTime"), "1600000100");
    EXPECT_EQ(middle(stored), qRgb(0, 0, 255));
}

TEST_F(ThumbnailCacheTest, OneBitPicturesKeepTheirColours) {
    // Qt reads such a PNG as a 1-bit picture with a colour table, which its scaling loses.
    QImage picture(400, 300, QImage::Format_Mono);
    picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    picture.fill(0);
    const QString file = path("two colours.png");
    ASSERT_TRUE(picture.save(file, "png"));
    const Thumbnail made = make(file);
    ASSERT_EQ(made.outcome, Thumbnail::Made);
    EXPECT_EQ(made.image.size(), QSize(128, 96));
    EXPECT_EQ(middle(made.image), qRgb(255, 0, 0));
    EXPECT_EQ(middle(ThumbnailMaker::fitted(picture, 96)), qRgb(255, 0, 0));
}

TEST_F(ThumbnailCacheTest, FailuresAreRecordedAndHonouredUntilTheFileChanges) {
    const QString file = path("broken.jpg");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG", 22) + QByteArray(500, 'x'));
    }
    ASSERT_TRUE(setModified(file, 1'600'000'000));
    EXPECT_EQ(make(file).outcome, Thumbnail::Failed);
    const QByteArray uri = ThumbnailCache::uriOf(file);
    const QString marker = m_cache.failurePath(uri);
    EXPECT_TRUE(marker.startsWith(m_cache.root() + "/fail/lumetra-"));
    EXPECT_FALSE(QFile::exists(m_cache.thumbnailPath(uri, ThumbnailCache::Normal)));
    const QImage recorded(marker);
    ASSERT_FALSE(recorded.isNull());
    EXPECT_EQ(recorded.text("Thumb::URI").toLatin1(), uri);
    EXPECT_EQ(recorded.text("Thumb::MTime"), "1600000000");

    // A good picture with the old time is not tried again...
    ASSERT_TRUE(writePicture(file, {64, 48}, Qt::green, "jpeg"));
    ASSERT_TRUE(setModified(file, 1'600'000'000));
    EXPECT_EQ(make(file).outcome, Thumbnail::Failed);
    // ...until its time changes.
    ASSERT_TRUE(setModified(file, 1'600'000'050));
    EXPECT_EQ(make(file).outcome, Thumbnail::Made);
}

TEST_F(ThumbnailCacheTest, ThumbnailsOfOtherProgramsAreUsedWhileCurrent) {
    if (!PillowReference::available())
        GTEST_SKIP() << "Pillow plays the other program";
    const QString file = path("theirs.png");
    ASSERT_TRUE(writePicture(file, {400, 300}, Qt::red, "png"));
    ASSERT_TRUE(setModified(file, 1'600'000'000));
    const QByteArray uri = ThumbnailCache::uriOf(file);
    const QString entry = m_cache.thumbnailPath(uri, ThumbnailCache::Normal);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
    // Blue where the picture is red: what comes back was not decoded from the picture.
    const auto writeTheirs = [&](const char* mtime) {
        return !PillowReference::run("import sys\n"
                                     "from PIL import Image, PngImagePlugin\n"
                                     "info = PngImagePlugin.PngInfo()\n"
                                     "info.add_text('Thumb::URI', sys.argv[2])\n"
                                     "info.add_text('Thumb::MTime', sys.argv[3])\n"
                                     "Image.new('RGB', (128, 96), (0, 0, 255))"
                                     ".save(sys.argv[1], pnginfo=info)\n"
                                     "print('ok')\n",
                                     {entry, QString::fromLatin1(uri), mtime})
                    .isEmpty();
    };
    ASSERT_TRUE(writeTheirs("1600000000"));
    const Thumbnail found = make(file);
    EXPECT_EQ(found.outcome, Thumbnail::Found);
    EXPECT_EQ(middle(found.image), qRgb(0, 0, 255));

    // One of another time is stale: the picture is decoded and the entry replaced.
    ASSERT_TRUE(writeTheirs("1599999999"));
    const Thumbnail made = make(file);
    EXPECT_EQ(made.outcome, Thumbnail::Made);
    EXPECT_EQ(middle(made.image), qRgb(255, 0, 0));
    EXPECT_EQ(middle(QImage(entry)), qRgb(255, 0, 0));
}

TEST_F(ThumbnailCacheTest, FilesThatAreNoPicturesGetNone) {
    ASSERT_TRUE(writePicture(path("picture.txt"), {20, 20}, Qt::red, "png"));
    ASSERT_EQ(::mkfifo(localPath(path("pipe.jpg")).c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(m_cache.root() + "/normal"));
    const QString inCache = m_cache.root() + "/normal/0123456789abcdef0123456789abcdef.png";
    ASSERT_TRUE(writePicture(inCache, {20, 20}, Qt::red, "png"));
    for (const QString& file : {path("picture.txt"), path("pipe.jpg"), inCache, path("gone.png")}) {
        SCOPED_TRACE(file.toStdString());
        const Thumbnail none = make(file);
        EXPECT_EQ(none.outcome, Thumbnail::NoPicture);
        EXPECT_TRUE(none.image.isNull());
    }
    EXPECT_FALSE(QFile::exists(m_cache.root() + "/fail"));
}

} // namespace
