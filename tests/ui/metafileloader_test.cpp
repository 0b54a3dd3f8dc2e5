/*
 * Tests MetafileLoader::decode on WMF and EMF data built in memory by WmfWriter and EmfWriter, and
 * loadImage on a file on disk. Each test builds records, decodes them and reads single pixels or
 * counts of dark pixels, so where a shape lands and what colour it takes show how sizes, mapping
 * modes, clipping, fill modes, bitmaps and text were read. Damaged input must give an error
 * starting with ErrorCode=8, odd records must be skipped with the picture still loading, and the
 * size and work limits must hold.
 */
#include "loaders/imageloaders.h"
#include "loaders/metafileloader.h"
#include "metafilewriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Passes the array's data and length as bytes, the form decode takes.
LoadedImage decode(const QByteArray& bytes) {
    return MetafileLoader::decode(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
}

QColor pixel(const LoadedImage& loaded, int x, int y) {
    return loaded.image.pixelColor(x, y);
}

// Lightness runs from 0 to 255, so below 128 is the darker half.
bool isDark(QColor colour) {
    return colour.lightness() < 128;
}

// The common start of the drawings below: brush 0 solid red, the null pen.
WmfWriter redWmf(QRect box = QRect(0, 0, 100, 100), int inch = 96) {
    WmfWriter wmf(box, inch);
    wmf.solidBrush(Qt::red).select(0).pen(5, 0, Qt::black).select(1);
    return wmf;
}

EmfWriter redEmf(QRect frame = QRect(0, 0, 100, 100)) {
    EmfWriter emf(frame);
    emf.solidBrush(1, Qt::red).select(1).nullPen();
    return emf;
}

TEST(MetafileLoader, PictureSizeComesFromThePlaceableBoxOrTheEnhancedFrame) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
    };
    // 1440 by 720 at 1440 units to the inch is one inch by half an inch, 96 by 48 pixels at 96
    // dpi. The box's origin does not change the size, as the -10, 5 case shows. The window
    // record's words come height first, so {40, 64} makes 64 by 40.
    const Case cases[] = {
        {"placeable in twips", WmfWriter(QRect(0, 0, 1440, 720), 1440).bytes(), {96, 48}},
        {"placeable at 96 dpi", WmfWriter(QRect(-10, 5, 200, 30), 96).bytes(), {200, 30}},
        {"enhanced frame", EmfWriter(QRect(0, 0, 96, 48)).bytes(), {96, 48}},
        {"enhanced frame away from the origin", EmfWriter(QRect(50, 60, 30, 20)).bytes(), {30, 20}},
        {"plain WMF with a window",
         WmfWriter().words(0x020B, {0, 0}).words(0x020C, {40, 64}).bytes(),
         {64, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded = decode(c.bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.image.size(), c.size);
        EXPECT_EQ(loaded.fullSize, c.size);
        EXPECT_TRUE(loaded.depthText.isEmpty());
        // Where nothing is drawn the background is white.
        EXPECT_EQ(pixel(loaded, 0, 0), QColor(Qt::white));
    }
}

TEST(MetafileLoader, PlainWmfWithoutAWindowIsAsLargeAsItsDrawing) {
    WmfWriter wmf;
    wmf.solidBrush(Qt::red).select(0).rectangle(10, 20, 70, 50);
    const LoadedImage loaded = decode(wmf.bytes());
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    // Both edges of the rectangle count: 70 - 10 + 1 = 61 and 50 - 20 + 1 = 31, give or take 2;
    // (30, 15) lies inside once the drawing's own corner becomes the origin.
    EXPECT_NEAR(loaded.image.width(), 61, 2);
    EXPECT_NEAR(loaded.image.height(), 31, 2);
    EXPECT_EQ(pixel(loaded, 30, 15), QColor(Qt::red));
}

TEST(MetafileLoader, FilledShapesLandWhereTheirCoordinatesSay) {
    // The placeable box is in twips: logical 1440 is 96 pixels.
    const LoadedImage wmf =
        decode(redWmf(QRect(0, 0, 1440, 1440), 1440).rectangle(720, 0, 1440, 720).bytes());
    ASSERT_TRUE(wmf.ok());
    // The rectangle spans logical 720 to 1440 across and 0 to 720 down, which is pixels 48 to 96
    // and 0 to 48, so only (70, 20) is red.
    EXPECT_EQ(pixel(wmf, 70, 20), QColor(Qt::red));
    EXPECT_EQ(pixel(wmf, 20, 20), QColor(Qt::white));
    EXPECT_EQ(pixel(wmf, 70, 70), QColor(Qt::white));

    const LoadedImage emf = decode(redEmf().values(42, {20, 20, 80, 80}).bytes()); // EMR_ELLIPSE
    ASSERT_TRUE(emf.ok());
    EXPECT_EQ(pixel(emf, 50, 50), QColor(Qt::red));
    // (22, 22) is inside the ellipse's bounding box but outside the ellipse.
    EXPECT_EQ(pixel(emf, 22, 22), QColor(Qt::white));
}

TEST(MetafileLoader, PolyPolygonFillModeDecidesWhetherTheInnerSquareIsFilled) {
    const std::initializer_list<QPoint> outer = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const std::initializer_list<QPoint> inner = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    for (const int mode : {1, 2}) { // ALTERNATE, WINDING
        SCOPED_TRACE(mode);
        // Both squares are listed in the same turning direction, so with mode 2 the inner one is
        // wound twice and filled, while mode 1 leaves it as a hole; (20, 50) lies between them and
        // is red either way.
        const QColor centre = mode == 1 ? QColor(Qt::white) : QColor(Qt::red);
        WmfWriter wmf = redWmf();
        wmf.words(0x0106, {mode}).polyPolygon({outer, inner});
        const LoadedImage fromWmf = decode(wmf.bytes());
        ASSERT_TRUE(fromWmf.ok());
        EXPECT_EQ(pixel(fromWmf, 50, 50), centre);
        EXPECT_EQ(pixel(fromWmf, 20, 50), QColor(Qt::red));

        EmfWriter emf = redEmf();
        emf.values(19, {mode}); // EMR_SETPOLYFILLMODE
        // EMR_POLYPOLYGON16: bounds, two polygons of four points.
        emf.values(91, {0, 0, 100, 100, 2, 8, 4, 4, 10 | 10 << 16, 90 | 10 << 16, 90 | 90 << 16,
                        10 | 90 << 16, 30 | 30 << 16, 70 | 30 << 16, 70 | 70 << 16, 30 | 70 << 16});
        const LoadedImage fromEmf = decode(emf.bytes());
        ASSERT_TRUE(fromEmf.ok());
        EXPECT_EQ(pixel(fromEmf, 50, 50), centre);
        EXPECT_EQ(pixel(fromEmf, 20, 50), QColor(Qt::red));
    }
}

TEST(MetafileLoader, ClippingLimitsWhatIsDrawn) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QPoint inside;
        QPoint outside;
    };
    // The WMF clip records take their words bottom, right, top, left, so {50, 50, 0, 0} is the
    // top-left 50 by 50. In the saved case the second clip overlaps the first only if the restore
    // failed, and then nothing would be red. The EMF region covers the left half, and the clip
    // path the ellipse in the bottom-right quarter.
    const Case cases[] = {
        {"WMF IntersectClipRect",
         redWmf().words(0x0416, {50, 50, 0, 0}).rectangle(0, 0, 100, 100).bytes(),
         {25, 25},
         {75, 75}},
        {"WMF ExcludeClipRect",
         redWmf().words(0x0415, {50, 50, 0, 0}).rectangle(0, 0, 100, 100).bytes(),
         {75, 75},
         {25, 25}},
        {"WMF clip saved and restored",
         redWmf()
             .words(0x001E, {})
             .words(0x0416, {10, 10, 0, 0})
             .words(0x0127, {0xFFFF})
             .words(0x0416, {100, 100, 50, 50})
             .rectangle(0, 0, 100, 100)
             .bytes(),
         {75, 75},
         {25, 25}},
        {"EMF region, device units",
         redEmf()
             .values(75, {48, 5, 32, 1, 1, 16, 0, 0, 50, 100, 0, 0, 50, 100}) // EXTSELECTCLIPRGN
             .rectangle(0, 0, 100, 100)
             .bytes(),
         {25, 75},
         {75, 25}},
        {"EMF clip path",
         redEmf()
             .values(59, {})                 // BEGINPATH
             .values(42, {50, 50, 100, 100}) // ELLIPSE
             .values(60, {})                 // ENDPATH
             .values(67, {5})                // SELECTCLIPPATH, RGN_COPY
             .rectangle(0, 0, 100, 100)
             .bytes(),
         {75, 75},
         {25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded = decode(c.bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(pixel(loaded, c.inside.x(), c.inside.y()), QColor(Qt::red));
        EXPECT_EQ(pixel(loaded, c.outside.x(), c.outside.y()), QColor(Qt::white));
    }
}

TEST(MetafileLoader, MappingModesScaleAndFlipLogicalUnits) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QPoint inside;
        QPoint outside;
    };
    // The WMF window of 1000 over 100 pixels scales by 0.1, putting 500 to 1000 at 50 to 100; the
    // anisotropic case maps the same way. The isotropic case takes the smaller scale, 0.05, for
    // both axes, so 0 to 1000 covers only 0 to 50. MM_LOMETRIC's 127 is 12.7 mm, half an inch or
    // 48 pixels, drawn upwards from y 100. The world transform halves and shifts right by 50.
    const Case cases[] = {
        {"WMF window replaces the placeable box",
         redWmf()
             .words(0x020B, {0, 0})
             .words(0x020C, {1000, 1000})
             .rectangle(500, 500, 1000, 1000)
             .bytes(),
         {75, 75},
         {25, 25}},
        {"EMF anisotropic window onto a viewport",
         redEmf()
             .values(17, {8})         // MM_ANISOTROPIC
             .values(9, {1000, 1000}) // window extent
             .values(11, {100, 100})  // viewport extent
             .rectangle(500, 0, 1000, 500)
             .bytes(),
         {75, 25},
         {25, 75}},
        {"EMF isotropic keeps units square",
         redEmf()
             .values(17, {7})
             .values(9, {1000, 1000})
             .values(11, {100, 50})
             .rectangle(0, 0, 1000, 1000)
             .bytes(),
         {25, 25},
         {75, 25}},
        {"EMF MM_LOMETRIC, y upwards from the viewport origin",
         redEmf()
             .values(17, {2})           // tenths of a millimetre
             .values(12, {0, 100})      // viewport origin at the bottom left
             .rectangle(0, 0, 127, 127) // half an inch
             .bytes(),
         {20, 80},
         {20, 20}},
        {"EMF world transform",
         redEmf()
             .values(35, {0x3F000000, 0, 0, 0x3F000000, 0x42480000, 0}) // scale 0.5, dx 50
             .rectangle(0, 0, 100, 100)
             .bytes(),
         {75, 25},
         {25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded = decode(c.bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(pixel(loaded, c.inside.x(), c.inside.y()), QColor(Qt::red));
        EXPECT_EQ(pixel(loaded, c.outside.x(), c.outside.y()), QColor(Qt::white));
    }
}

TEST(MetafileLoader, StretchedBitmapsKeepTheirRowsTheRightWayUp) {
    // Red, listed first, is expected at the top left and black, listed last, at the bottom right
    // of the 80 by 80 square, each source pixel filling a 40 by 40 quarter.
    const QByteArray dib = packedDib(2, 2, {Qt::red, Qt::green, Qt::blue, Qt::black});
    const QByteArray files[] = {
        WmfWriter(QRect(0, 0, 100, 100), 96).stretchDib(QRect(10, 10, 80, 80), {2, 2}, dib).bytes(),
        EmfWriter(QRect(0, 0, 100, 100)).stretchDiBits(QRect(10, 10, 80, 80), {2, 2}, dib).bytes(),
    };
    for (const QByteArray& bytes : files) {
        const LoadedImage loaded = decode(bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(pixel(loaded, 5, 5), QColor(Qt::white));
        EXPECT_EQ(pixel(loaded, 25, 25), QColor(Qt::red));
        EXPECT_EQ(pixel(loaded, 75, 25), QColor(Qt::green));
        EXPECT_EQ(pixel(loaded, 25, 75), QColor(Qt::blue));
        EXPECT_EQ(pixel(loaded, 75, 75), QColor(Qt::black));
    }
}

TEST(MetafileLoader, TextIsDrawnInTheTextColourAtItsPlace) {
    // Counts dark pixels with both edges of the area included.
    const auto darkIn = [](const LoadedImage& loaded, QRect area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += isDark(pixel(loaded, x, y));
        return dark;
    };
    WmfWriter wmf(QRect(0, 0, 200, 100), 96);
    // A height of -40 asks for 40-pixel characters; the EMF text holds a non-ASCII letter, so its
    // UTF-16 string is read beyond ASCII.
    wmf.font(-40, "Arial").select(0).words(0x0102, {1}).textOut(10, 10, "HHHH");
    EmfWriter emf(QRect(0, 0, 200, 100));
    emf.font(1, -40, "Arial")
        .select(1)
        .values(18, {1})
        .textOut(10, 10, QString::fromUtf8("HH\u00c9H"));
    for (const QByteArray& bytes : {wmf.bytes(), emf.bytes()}) {
        const LoadedImage loaded = decode(bytes);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        // Top-aligned text of 40 pixels from (10, 10).
        EXPECT_GT(darkIn(loaded, QRect(10, 10, 100, 40)), 200);
        // Nothing dark below y 60 or right of x 150: the text stays at its place and size.
        EXPECT_EQ(darkIn(loaded, QRect(0, 60, 200, 40)), 0);
        EXPECT_EQ(darkIn(loaded, QRect(150, 0, 50, 100)), 0);
    }
}

TEST(MetafileLoader, DamagedFilesGiveTheViewersErrorInsteadOfAPicture) {
    const QByteArray wmf = redWmf().rectangle(0, 0, 50, 50).bytes();
    const QByteArray emf = redEmf().rectangle(0, 0, 50, 50).bytes();
    QByteArray lyingSize = wmf;
    // 22 and 18 are the sizes of the placeable and the standard WMF headers, so bytes 40 and 41
    // are the low word of the first record's size.
    lyingSize[22 + 18] = char(0xFF); // the first record claims far more words than there are
    lyingSize[22 + 19] = char(0xFF);
    QByteArray emfLyingSize = emf;
    emfLyingSize[108 + 4] = char(0xF0);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a metafile", "just some text that is long enough to hold a header"},
        {"WMF cut in the middle of a record", wmf.left(wmf.size() - 9)},
        {"WMF header only half there", wmf.left(30)},
        {"WMF record size past the end", lyingSize},
        {"EMF cut in the middle of a record", emf.left(emf.size() - 30)},
        {"EMF header cut short", emf.left(60)},
        {"EMF record size past the end", emfLyingSize},
        {"placeable WMF with an empty box", WmfWriter(QRect(0, 0, 0, 10), 96).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded = decode(c.bytes);
        EXPECT_FALSE(loaded.ok());
        EXPECT_FALSE(loaded.unsupported);
        EXPECT_TRUE(loaded.error.startsWith("ErrorCode=8:Failed to open this file."))
            << loaded.error.toStdString();
    }
}

TEST(MetafileLoader, OddRecordsAreSkippedWithoutHarm) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each record claims counts, indexes or offsets far beyond the record or the object table;
    // decode must still finish and return a picture.
    const Case cases[] = {
        {"polygon claiming 65535 points", redWmf().words(0x0324, {0xFFFF, 1, 2}).bytes()},
        {"polypolygon claiming many polygons", redWmf().words(0x0538, {0xFFFF, 3}).bytes()},
        {"object index out of range", redWmf().select(5000).words(0x01F0, {7000}).bytes()},
        {"restore without save", redWmf().words(0x0127, {0x8000}).bytes()},
        {"EMF polygon claiming billions of points",
         redEmf().values(3, {0, 0, 1, 1, 0x7FFFFFFF}).bytes()},
        {"EMF AngleArc of radius 0", redEmf().values(41, {10, 10, 0, 0, 0x43B40000}).bytes()},
        {"EMF stock object of no kind", redEmf().select(0x800000FF).bytes()},
        {"EMF bitmap offsets outside the record",
         redEmf()
             .values(81, {0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0x7FFFFFF0, 40, 0x7FFFFFF0, 100, 0,
                          0x00CC0020, 50, 50})
             .bytes()},
        {"EMF text offsets outside the record",
         redEmf()
             .values(84,
                     {0, 0, 0, 0, 1, 0, 0, 5, 5, 0x40000000, 0x7FFFFFF0, 0, 0, 0, 0, 0, 0x7FFFFFF0})
             .bytes()},
        {"EMF comment holding another EMF",
         redEmf().record(70, EmfWriter(QRect(0, 0, 9, 9)).bytes()).bytes()},
        {"EMF world transform that collapses everything",
         redEmf().values(35, {0, 0, 0, 0, 0, 0}).rectangle(0, 0, 100, 100).bytes()},
        {"EMF huge coordinates",
         redEmf().rectangle(-2000000000, -2000000000, 2000000000, 2000000000).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadedImage loaded = decode(c.bytes);
        EXPECT_TRUE(loaded.ok()) << loaded.error.toStdString();
    }
}

TEST(MetafileLoader, PicturesAboveTheSizeLimitAreRefusedBeforeDrawing) {
    // The EMF frame is in pixels, as the first test shows, so this asks for 40000 by 40000, 1.6
    // billion pixels.
    const LoadedImage emf = decode(EmfWriter(QRect(0, 0, 40000, 40000)).bytes());
    EXPECT_FALSE(emf.ok());
    EXPECT_TRUE(emf.error.contains("too large")) << emf.error.toStdString();
    // 32767 twips at 1 unit to the inch is 3 million pixels a side.
    const LoadedImage wmf = decode(WmfWriter(QRect(0, 0, 32767, 32767), 1).bytes());
    EXPECT_FALSE(wmf.ok());
    EXPECT_TRUE(wmf.error.contains("too large")) << wmf.error.toStdString();
}

TEST(MetafileLoader, ManyPictureSizedFillsStopAtTheWorkLimit) {
    WmfWriter wmf = redWmf(QRect(0, 0, 2000, 2000), 96);
    for (int i = 0; i < 200000; ++i)
        wmf.rectangle(0, 0, 2000, 2000);
    QElapsedTimer timer;
    timer.start();
    const LoadedImage loaded = decode(wmf.bytes());
    ASSERT_TRUE(loaded.ok());
    // Unbounded, this is 800 billion pixels of painting.
    EXPECT_LT(timer.elapsed(), 20000);
    // The centre is still red, so the first fills were drawn before the limit stopped the work.
    EXPECT_EQ(pixel(loaded, 1000, 1000), QColor(Qt::red));
}

TEST(MetafileLoader, TheImageViewerLoaderReadsMetafilesFromDisk) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("picture.wmf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(redWmf(QRect(0, 0, 1440, 720), 1440).rectangle(0, 0, 1440, 720).bytes());
    file.close();
    // The request's Metafile loader reads the file and sizes it as decode does: 1440 by 720 twips
    // gives 96 by 48.
    const LoadedImage loaded = loadImage({path, lumetra::ImageLoader::Metafile, 0, 0, {}});
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.fullSize, QSize(96, 48));
    EXPECT_EQ(pixel(loaded, 48, 24), QColor(Qt::red));

    const LoadedImage missing =
        loadImage({folder.filePath("none.emf"), lumetra::ImageLoader::Metafile, 0, 0, {}});
    // A missing file fails with the same error code as damaged data.
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error.startsWith("ErrorCode=8:"));
}

} // namespace
