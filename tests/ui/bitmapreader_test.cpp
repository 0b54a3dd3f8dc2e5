/*
 * Writes bitmaps with hand-built headers and bit-field masks, loads them through the app's bitmap
 * loader, and compares the result with the source picture and, where Pillow can read the file,
 * with Pillow as reference. sourcePicture picks only levels that each mask holds exactly. packed
 * and little turn each pixel into masked little-endian bytes. bitFieldBitmap then wraps the rows
 * in a file header and an info header of the case's size. A second test checks ImageMagick's
 * bitmaps against Pillow, and a third checks that an alpha mask whose alpha bytes are all zero
 * loads opaque.
 */
#include "loaders/imageloaders.h"
#include "pillowreference.h"

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <bit>
#include <gtest/gtest.h>

using lumetra::ImageLoader;

namespace {

// The high bits of a `width`-bit level repeated down to 8 bits: every level exactly as a
// 16-bit bitmap stores it.
int widened(int level, int width) {
    // Eight-bit and wider levels are already full scale and pass through unchanged.
    if (width >= 8)
        return level;
    int repeated = 0;
    int filled = 0;
    // Appends copies of the level until at least 8 bits are filled, then drops the extra low bits.
    // Level 16 of width 5 gives 1000010000 (528) after two copies, shifted right by 2 to 10000100
    // (132); level 31 gives 255.
    for (; filled < 8; filled += width)
        repeated = (repeated << width) | level;
    return repeated >> (filled - 8);
}

int maskWidth(quint32 mask) {
    // Width of the span from the lowest to the highest set bit: 0x7E0 has 21 leading and 5
    // trailing zeros, so 32 - 21 - 5 = 6. A zero mask is caught first, because its 32 leading and
    // 32 trailing zeros would give -32.
    return mask ? 32 - std::countl_zero(mask) - std::countr_zero(mask) : 0;
}

struct BitFieldCase {
    const char* name;
    // Info header size: 40, 52 (V2), 56 (V3), 108 (V4) or 124 (V5) in the cases below; it decides
    // where and how many masks are written.
    quint32 headerSize;
    int bits;
    quint32 compression;
    std::array<quint32, 4> masks; // red, green, blue, alpha (0: none)
    // True writes the top row first and stores the height negated.
    bool topDown;
    // Pillow reads neither V2 and V3 headers nor BI_ALPHABITFIELDS, and drops 16-bit alpha.
    bool pillowReads;
    // The depthText the loader must report for this layout.
    const char* depth;
};

// Compression codes of the BMP info header: BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS.
constexpr quint32 Plain = 0, BitFields = 3, AlphaBitFields = 6;

// Plain cases still carry masks so the writer can pack pixels; a plain file stores no mask values,
// only zeros in a larger header's mask slots.
const BitFieldCase bitFieldCases[] = {
    {"5-5-5 plain", 40, 16, Plain, {0x7C00, 0x3E0, 0x1F, 0}, false, true, "15bit"},
    {"5-6-5 bit fields", 40, 16, BitFields, {0xF800, 0x7E0, 0x1F, 0}, false, true, "16bit"},
    {"5-6-5 V5 top-down", 124, 16, BitFields, {0xF800, 0x7E0, 0x1F, 0}, true, true, "16bit"},
    {"1-5-5-5 V5", 124, 16, BitFields, {0x7C00, 0x3E0, 0x1F, 0x8000}, false, false, "15bit"},
    {"BGRX bit fields", 40, 32, BitFields, {0xFF0000, 0xFF00, 0xFF, 0}, false, true, "32bit"},
    {"BGRA alpha bit fields",
     40,
     32,
     AlphaBitFields,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     false,
     false,
     "32bit"},
    {"BGRX V2", 52, 32, BitFields, {0xFF0000, 0xFF00, 0xFF, 0}, false, false, "32bit"},
    {"BGRA V3", 56, 32, BitFields, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false, false, "32bit"},
    {"BGRA V4 top-down",
     108,
     32,
     BitFields,
     {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
     true,
     true,
     "32bit"},
    {"RGBA V5", 124, 32, BitFields, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, false, true, "32bit"},
    {"BGRX plain V5", 124, 32, Plain, {0xFF0000, 0xFF00, 0xFF, 0}, false, true, "32bit"},
};

// Levels each mask can hold exactly, so the picture survives the trip through the file; the
// ramps reach every level of a channel, full scale among them.
QImage sourcePicture(const BitFieldCase& layout) {
    // Thirty-two columns give 64-byte rows at 16 bits and 128-byte rows at 32 bits, so the written
    // rows need no padding.
    QImage picture(32, 6, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            int rgba[4];
            for (int c = 0; c < 4; ++c) {
                const int width = maskWidth(layout.masks[c]);
                // For a 5-bit channel, x * 3 steps through all 32 levels along a row because 3 and
                // 32 share no factor. The c * 7 term offsets the channels from each other, and a
                // channel without a mask is 255.
                rgba[c] = width ? widened((x * 3 + y * 5 + c * 7) % (1 << width), width) : 255;
            }
            // Half-transparent at most, so premultiplying costs no more than one level.
            if (maskWidth(layout.masks[3]) == 8)
                rgba[3] = 128 + (x * 4 + y) % 128;
            picture.setPixel(x, y, qRgba(rgba[0], rgba[1], rgba[2], rgba[3]));
        }
    }
    return picture;
}

// Appends the low `bytes` bytes of value, least significant first. A negative height converted to
// quint32 gives its two's-complement bytes, so -6 becomes FA FF FF FF.
void little(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char(value >> (8 * i)));
}

quint32 packed(QRgb colour, const std::array<quint32, 4>& masks) {
    const int channels[4] = {qRed(colour), qGreen(colour), qBlue(colour), qAlpha(colour)};
    quint32 pixel = 0;
    for (int c = 0; c < 4; ++c) {
        // Keeps the top `width` bits of each 8-bit channel and moves them to the mask's lowest set
        // bit: red 255 under 0xF800 gives 255 >> 3 = 31, shifted by 11 to 0xF800. Since
        // sourcePicture's levels repeat their high bits, nothing is lost.
        if (const int width = maskWidth(masks[c]))
            pixel |= quint32(channels[c] >> (8 - width)) << std::countr_zero(masks[c]);
    }
    return pixel;
}

// A bitmap as screenshot tools and image editors write them: the masks after a 40-byte header,
// or inside the larger ones.
QByteArray bitFieldBitmap(const BitFieldCase& layout, const QImage& picture) {
    // Rows are padded to a multiple of 4 bytes; 32 pixels at 16 bits give 64 bytes, already
    // aligned.
    const int stride = (picture.width() * layout.bits / 8 + 3) / 4 * 4;
    QByteArray pixels;
    for (int row = 0; row < picture.height(); ++row) {
        // Bottom-up files store the last picture row first.
        const int y = layout.topDown ? row : picture.height() - 1 - row;
        for (int x = 0; x < picture.width(); ++x)
            little(pixels, packed(picture.pixel(x, y), layout.masks), layout.bits / 8);
        pixels.append(QByteArray(stride - picture.width() * layout.bits / 8, '\0'));
    }
    QByteArray info;
    little(info, layout.headerSize, 4);
    little(info, picture.width(), 4);
    little(info, layout.topDown ? -picture.height() : picture.height(), 4);
    little(info, 1, 2);
    little(info, layout.bits, 2);
    little(info, layout.compression, 4);
    little(info, pixels.size(), 4);
    // 2835 pixels per metre both ways, about 72 dpi, then zero colours used and zero important
    // colours.
    little(info, 2835, 4);
    little(info, 2835, 4);
    little(info, 0, 4);
    little(info, 0, 4);
    // Headers over 40 bytes have room for four masks. A 40-byte header is followed by three masks,
    // or four with BI_ALPHABITFIELDS. For V2 the fourth mask is cut off by the resize below,
    // leaving 40 + 3 * 4 = 52 bytes.
    const int maskCount = layout.headerSize > 40 ? 4 : layout.compression == AlphaBitFields ? 4 : 3;
    if (layout.compression != Plain || layout.headerSize > 40) {
        for (int c = 0; c < maskCount; ++c)
            little(info, layout.compression == Plain ? 0 : layout.masks[c], 4);
    }
    // Fills the colour-space field that follows the four masks in V4 and V5 headers.
    if (layout.headerSize >= 108)
        info.append("BGRs");
    // Pads V4 and V5 headers with zeros to their declared size and truncates V2's extra mask.
    if (layout.headerSize > 40)
        info.resize(layout.headerSize, '\0');
    QByteArray file("BM");
    // The 14-byte file header: total size, a reserved zero, then the offset of the pixels right
    // after the info header.
    little(file, 14 + info.size() + pixels.size(), 4);
    little(file, 0, 4);
    little(file, 14 + info.size(), 4);
    return file + info + pixels;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void; the path is returned either way.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

LoadedImage loadBitmap(const QString& path) {
    return loadImage({path, ImageLoader::Bitmap, 0, 0, {}});
}

class BitmapReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        if (!PillowReference::available())
            GTEST_SKIP() << "Pillow (python3-pil) is the reference decoder";
    }
    QTemporaryDir m_folder;
};

// 16-bit channels are widened fully (white is 255, not 248), and every header version and
// bit-field layout is read, the masks of V2 and V3 headers and BI_ALPHABITFIELDS among them.
TEST_F(BitmapReaderTest, BitFieldBitmapsGiveBackThePictureTheyWereWrittenFrom) {
    for (const BitFieldCase& layout : bitFieldCases) {
        SCOPED_TRACE(layout.name);
        const QImage source = sourcePicture(layout);
        // Spaces in the case name are replaced so each case gets its own file name.
        const QString path = writeFile(m_folder, QString(layout.name).replace(' ', '_') + ".bmp",
                                       bitFieldBitmap(layout, source));
        const LoadedImage loaded = loadBitmap(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.depthText, layout.depth);
        const bool alpha = layout.masks[3] != 0;
        EXPECT_EQ(loaded.image.hasAlphaChannel(), alpha);
        // The failure message treats a negative result as a size mismatch.
        const int difference = PillowReference::largestDifference(loaded.image, source);
        EXPECT_GE(difference, 0) << "the size differs";
        // Exact for opaque layouts; alpha layouts may differ by one level through premultiplying.
        EXPECT_LE(difference, alpha ? 1 : 0);
        // Pillow scales 5- and 6-bit levels with truncation, one level below in places.
        if (layout.pillowReads) {
            const QImage pillow = PillowReference::pixels(path);
            ASSERT_FALSE(pillow.isNull());
            EXPECT_LE(PillowReference::largestDifference(loaded.image, pillow), 1);
        }
    }
}

// ImageMagick's 16- and 32-bit writers, and a run-length bitmap, which Qt's plugin decodes.
TEST_F(BitmapReaderTest, ImageMagicksBitmapsMatchPillow) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert writes the bitmaps";
    const struct {
        const char* options;
        const char* depth;
    } cases[] = {
        {"-type TrueColor -define bmp:subtype=RGB565", "16bit"},
        {"-type TrueColor -define bmp:subtype=RGB555", "15bit"},
        {"-alpha set -channel A -evaluate set 60% +channel -define bmp:format=bmp4", "32bit"},
        {"-type Palette -compress RLE -define bmp:format=bmp3", "8bit"},
    };
    int index = 0;
    for (const auto& [options, depth] : cases) {
        SCOPED_TRACE(options);
        const QString path = m_folder.filePath(QString("magick%1.bmp").arg(index++));
        // Thirty-seven columns make 16-bit rows of 74 bytes, padded by 2 bytes to 76. The path is
        // quoted for the shell.
        const QString command =
            QString("convert -size 37x23 plasma:fractal -depth 8 %1 '%2'").arg(options, path);
        ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0);
        const LoadedImage loaded = loadBitmap(path);
        ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
        EXPECT_EQ(loaded.depthText, depth);
        const QImage pillow = PillowReference::pixels(path);
        ASSERT_FALSE(pillow.isNull());
        EXPECT_LE(PillowReference::largestDifference(loaded.image, pillow), 1);
    }
}

// Many writers give a 32-bit bitmap an alpha mask and leave every alpha byte zero.
TEST_F(BitmapReaderTest, AnAlphaMaskThatIsNeverFilledLeavesThePictureOpaque) {
    // The second-to-last case, RGBA V5, which has an 8-bit alpha mask.
    const BitFieldCase layout = bitFieldCases[std::size(bitFieldCases) - 2];
    QImage source = sourcePicture(layout);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, source.pixel(x, y) & 0xFFFFFF);
    const LoadedImage loaded =
        loadBitmap(writeFile(m_folder, "unfilled.bmp", bitFieldBitmap(layout, source)));
    ASSERT_TRUE(loaded.ok());
    EXPECT_FALSE(loaded.image.hasAlphaChannel());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            ASSERT_EQ(loaded.image.pixel(x, y), source.pixel(x, y) | 0xFF000000);
}

} // namespace
