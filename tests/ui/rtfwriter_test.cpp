/*
 * Checks RtfWriter::write, mostly by reading its output back with RtfReader::read and comparing
 * the result with the document that was written. Documents are built directly with QTextCursor:
 * escaped text, character and paragraph formats, lists, tables with merges and nesting, and images
 * stored as document resources. A second group of tests reads sample RTF holding pictures in
 * several encodings. The writer is expected to copy each picture group byte for byte, but only
 * while its image is still in the document and the group held nothing but the picture.
 */
#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A failed read is reported, but the document is still returned so the test can carry on and
// report more mismatches.
std::unique_ptr<QTextDocument> readBack(const QTextDocument& document) {
    auto read = std::make_unique<QTextDocument>();
    EXPECT_TRUE(RtfReader::read(RtfWriter::write(document), read.get()));
    return read;
}

// Every property the expected format sets has the same value in the actual one.
void expectProperties(const QTextFormat& actual, const QTextFormat& expected) {
    // Only the expected format's properties are checked, so extra properties the reader adds do
    // not fail the test. The hex key in the message identifies the QTextFormat::Property.
    const QMap<int, QVariant> properties = expected.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        EXPECT_EQ(actual.property(it.key()), it.value()) << "property " << std::hex << it.key();
}

// Builds a format with one property set, so each test word differs from the default in exactly one
// way.
QTextCharFormat charFormat(QTextFormat::Property property, const QVariant& value) {
    QTextCharFormat format;
    format.setProperty(property, value);
    return format;
}

TEST(RtfWriterTest, WritesSevenBitRtfWithEscapedText) {
    struct Case {
        QString text;
        QByteArray written;
    };
    const Case cases[] = {
        {"a{b}c\\d", "a\\{b\\}c\\\\d"},
        {"tab\there", "tab\\tab here"},
        {"line\u2028break", "line\\line break"},
        {"no\u00A0break", "no\\~break"},
        {"caf\u00E9", "caf\\u233\\'e9"},
        {"\u041F\u0440", "\\u1055?\\u1088?"},
        {"\u20AC", "\\u8364?"},
        {"\U0001F60A", "\\u-10179?\\u-8694?"},
        {"\uFFFD", "\\u-3?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QTextDocument document(c.text);
        const QByteArray rtf = RtfWriter::write(document);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
        EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0"));
        EXPECT_TRUE(rtf.contains(c.written)) << rtf.toStdString();
        int depth = 0;
        // Every byte must be 7-bit, and a simple count of brace bytes over the whole output must
        // end at zero.
        for (const char byte : rtf) {
            EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
            if (byte == '{')
                ++depth;
            else if (byte == '}')
                --depth;
        }
        // Escaped braces are counted too; text with unequal numbers of them has none here.
        EXPECT_EQ(depth, 0);
        // Reading back must restore exactly the original text, escaped characters included.
        EXPECT_EQ(readBack(document)->toRawText(), c.text);
    }
}

// Each format gets its own word, followed by a space in the default format. A property that leaked
// past its word would show on the space, and the last check tests this for the anchors.
TEST(RtfWriterTest, CharacterFormatsReadBack) {
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://lumetra.org/a?b=1");
    QTextCharFormat bookmark;
    bookmark.setAnchor(true);
    bookmark.setAnchorHref("#top");
    const std::vector<QTextCharFormat> formats = {
        charFormat(QTextFormat::FontFamilies, QStringList{"DejaVu Serif"}),
        charFormat(QTextFormat::FontPointSize, 15.5),
        charFormat(QTextFormat::FontWeight, int(QFont::Bold)),
        charFormat(QTextFormat::FontItalic, true),
        charFormat(QTextFormat::TextUnderlineStyle, int(QTextCharFormat::SingleUnderline)),
        charFormat(QTextFormat::TextUnderlineStyle, int(QTextCharFormat::WaveUnderline)),
        charFormat(QTextFormat::TextUnderlineStyle, int(QTextCharFormat::DashUnderline)),
        charFormat(QTextFormat::FontStrikeOut, true),
        charFormat(QTextFormat::TextVerticalAlignment, int(QTextCharFormat::AlignSuperScript)),
        charFormat(QTextFormat::TextVerticalAlignment, int(QTextCharFormat::AlignSubScript)),
        charFormat(QTextFormat::FontCapitalization, int(QFont::AllUppercase)),
        charFormat(QTextFormat::FontCapitalization, int(QFont::SmallCaps)),
        charFormat(QTextFormat::ForegroundBrush, QBrush(QColor(10, 20, 30))),
        charFormat(QTextFormat::BackgroundBrush, QBrush(QColor(200, 100, 0))),
        link,
        bookmark,
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        cursor.insertText(QString("w%1").arg(i), formats[i]);
        cursor.insertText(" ", QTextCharFormat());
    }
    const auto read = readBack(document);
    // ASSERT first, because the find calls below assume every word is present.
    ASSERT_EQ(read->toRawText(), document.toRawText());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        expectProperties(read->find(QString("w%1").arg(i)).charFormat(), formats[i]);
    }
    EXPECT_FALSE(read->find(" ").charFormat().isAnchor());
}

// Each paragraph carries one block format, and every property it set must come back. Tab stops are
// compared through tabPositions() instead of property by property.
TEST(RtfWriterTest, ParagraphFormatsReadBack) {
    auto blockFormat = [](auto set) {
        QTextBlockFormat format;
        set(format);
        return format;
    };
    const std::vector<QTextBlockFormat> formats = {
        blockFormat([](QTextBlockFormat& f) { f.setAlignment(Qt::AlignHCenter); }),
        blockFormat([](QTextBlockFormat& f) { f.setAlignment(Qt::AlignRight); }),
        blockFormat([](QTextBlockFormat& f) { f.setAlignment(Qt::AlignJustify); }),
        blockFormat([](QTextBlockFormat& f) {
            f.setLeftMargin(30);
            f.setRightMargin(12);
            f.setTextIndent(-10);
        }),
        blockFormat([](QTextBlockFormat& f) {
            f.setTopMargin(6);
            f.setBottomMargin(9);
        }),
        blockFormat([](QTextBlockFormat& f) {
            f.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        }),
        blockFormat(
            [](QTextBlockFormat& f) { f.setLineHeight(20, QTextBlockFormat::FixedHeight); }),
        blockFormat(
            [](QTextBlockFormat& f) { f.setLineHeight(18, QTextBlockFormat::MinimumHeight); }),
        blockFormat([](QTextBlockFormat& f) {
            f.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab),
                               QTextOption::Tab(200, QTextOption::RightTab)});
        }),
        blockFormat([](QTextBlockFormat& f) { f.setLayoutDirection(Qt::RightToLeft); }),
        blockFormat(
            [](QTextBlockFormat& f) { f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore); }),
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // Every paragraph but the first starts a new block; the first reuses the document's
        // initial block, so the block count equals the number of formats.
        if (i > 0)
            cursor.insertBlock();
        cursor.setBlockFormat(formats[i]);
        cursor.insertText(QString("p%1").arg(i));
    }
    const auto read = readBack(document);
    ASSERT_EQ(read->blockCount(), document.blockCount());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        const QTextBlockFormat format = read->find(QString("p%1").arg(i)).blockFormat();
        if (formats[i].hasProperty(QTextFormat::TabPositions)) {
            EXPECT_EQ(format.tabPositions(), formats[i].tabPositions());
            continue;
        }
        expectProperties(format, formats[i]);
    }
}

// The square list interrupts the roman list, and r3 is then added back to the roman list. Reading
// back must keep r1 and r3 in one list and number r3 as the third item with its prefix and suffix,
// "(III)". Outro's block is inserted with an empty block format, so it leaves the list.
TEST(RtfWriterTest, ListsReadBackWithStyleLevelAndNumbering) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("Intro");
    QTextListFormat roman;
    roman.setStyle(QTextListFormat::ListUpperRoman);
    roman.setNumberPrefix("(");
    roman.setNumberSuffix(")");
    cursor.insertBlock();
    QTextList* romanList = cursor.createList(roman);
    cursor.insertText("r1");
    cursor.insertBlock();
    cursor.insertText("r2");
    QTextListFormat square;
    square.setStyle(QTextListFormat::ListSquare);
    square.setIndent(2);
    cursor.insertBlock();
    cursor.createList(square);
    cursor.insertText("s1");
    cursor.insertBlock();
    // add moves the current, still empty block into the roman list, after the square list's item.
    romanList->add(cursor.block());
    cursor.insertText("r3");
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("Outro");

    const auto read = readBack(document);
    ASSERT_EQ(read->toRawText(), document.toRawText());
    QTextList* r1 = read->find("r1").block().textList();
    ASSERT_NE(r1, nullptr);
    EXPECT_EQ(r1->format().style(), QTextListFormat::ListUpperRoman);
    EXPECT_EQ(r1->format().indent(), 1);
    EXPECT_EQ(r1, read->find("r3").block().textList());
    EXPECT_EQ(r1->itemText(read->find("r3").block()), "(III)");
    QTextList* s1 = read->find("s1").block().textList();
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(s1->format().style(), QTextListFormat::ListSquare);
    EXPECT_EQ(s1->format().indent(), 2);
    EXPECT_EQ(read->find("Intro").block().textList(), nullptr);
    EXPECT_EQ(read->find("Outro").block().textList(), nullptr);
}

// A 3×3 table with fixed widths and border 2, where cell (1,2) gets a shade and a nested 2×1 table
// after a new paragraph. The merges come after all text is inserted; merging first would make
// cellAt for a covered position return the merged cell and put that text into it.
TEST(RtfWriterTest, TablesReadBackWithWidthsMergesAndNesting) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setBorder(2);
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 150),
                                      QTextLength(QTextLength::FixedLength, 80)});
    QTextTable* table = cursor.insertTable(3, 3, format);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column)
                .firstCursorPosition()
                .insertText(QString("c%1%2").arg(row).arg(column));
    }
    QTextTableCellFormat shaded;
    shaded.setBackground(QColor(1, 2, 3));
    table->cellAt(1, 2).setFormat(shaded);
    QTextCursor inCell = table->cellAt(1, 2).lastCursorPosition();
    // The new paragraph keeps c12's text ahead of the nested table inside the cell.
    inCell.insertBlock();
    inCell.insertTable(2, 1)->cellAt(1, 0).firstCursorPosition().insertText("inner");
    table->mergeCells(0, 0, 2, 1);
    table->mergeCells(2, 1, 1, 2);

    const auto read = readBack(document);
    ASSERT_EQ(read->rootFrame()->childFrames().size(), 1);
    auto* readTable = qobject_cast<QTextTable*>(read->rootFrame()->childFrames().front());
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->rows(), 3);
    EXPECT_EQ(readTable->columns(), 3);
    EXPECT_EQ(readTable->format().columnWidthConstraints(), format.columnWidthConstraints());
    EXPECT_EQ(readTable->format().border(), 2);
    EXPECT_EQ(readTable->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(readTable->cellAt(2, 1).columnSpan(), 2);
    EXPECT_EQ(readTable->cellAt(1, 2).format().background().color(), QColor(1, 2, 3));
    EXPECT_EQ(read->find("c01").currentTable(), readTable);
    const QTextCursor inner = read->find("inner");
    ASSERT_NE(inner.currentTable(), nullptr);
    EXPECT_NE(inner.currentTable(), readTable);
    EXPECT_EQ(inner.currentTable()->rows(), 2);
    // The nested table must sit in outer row 1, where cell (1,2) is.
    EXPECT_EQ(readTable->cellAt(inner.position()).row(), 1);
    EXPECT_EQ(read->toPlainText(), document.toPlainText());
}

// Three kinds of resource are tested: a QImage, a QPixmap and encoded PNG bytes, each written as a
// PNG picture. A set width and height come back as the display size; without them, the image's own
// pixel size is expected.
TEST(RtfWriterTest, ImagesAreWrittenFromTheirResources) {
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(2, 2, QImage::Format_ARGB32);
    green.fill(Qt::green);
    // These PNG bytes become a QByteArray resource, so the writer must handle encoded image data
    // as well as QImage and QPixmap.
    QByteArray bluePng;
    QBuffer buffer(&bluePng);
    buffer.open(QIODevice::WriteOnly);
    QImage blue(5, 1, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    blue.save(&buffer, "PNG");

    struct Case {
        const char* name;
        QVariant resource;
        QSizeF shownAt;
        QSizeF readSize;
        QColor color;
    };
    const Case cases[] = {
        {"QImage, scaled", red, {30, 20}, {30, 20}, Qt::red},
        {"QPixmap, natural size", QPixmap::fromImage(green), {}, {2, 2}, Qt::green},
        {"encoded PNG", bluePng, {}, {5, 1}, Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.addResource(QTextDocument::ImageResource, QUrl("mem:picture"), c.resource);
        QTextCursor cursor(&document);
        cursor.insertText("before ");
        QTextImageFormat image;
        image.setName("mem:picture");
        if (c.shownAt.isValid()) {
            image.setWidth(c.shownAt.width());
            image.setHeight(c.shownAt.height());
        }
        cursor.insertImage(image);
        const QByteArray rtf = RtfWriter::write(document);
        EXPECT_TRUE(rtf.contains("{\\pict\\pngblip"));

        QTextDocument read;
        ASSERT_TRUE(RtfReader::read(rtf, &read));
        const QTextCharFormat format =
            read.find(QString(QChar::ObjectReplacementCharacter)).charFormat();
        ASSERT_TRUE(format.isImageFormat());
        EXPECT_EQ(format.toImageFormat().width(), c.readSize.width());
        EXPECT_EQ(format.toImageFormat().height(), c.readSize.height());
        const QImage readImage =
            read.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                .value<QImage>();
        ASSERT_FALSE(readImage.isNull());
        EXPECT_EQ(readImage.pixelColor(0, 0), c.color);
    }
}

// Encodes an image in memory in the given format, for picture data the tests place into RTF by
// hand.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Splits the hex into lines of 40 digits, 20 bytes each, ended by CR LF. Since output is searched
// for the whole group, the writer's copy must keep these line breaks as read.
QByteArray hexLines(const QByteArray& bytes) {
    QByteArray lines;
    const QByteArray hex = bytes.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 40)
        lines += hex.mid(i, 40) + "\r\n";
    return lines;
}

// A placeable-less Windows metafile: the header and the end record, sizes in 16-bit words.
QByteArray metafile(quint16 tag) {
    // Joins two fixed hex pieces, then sets byte 8 to the low byte of tag. metafile(1) and
    // metafile(2) thus differ, and each can be found in output on its own.
    QByteArray bytes = QByteArray::fromHex("0100090000030c000000") +
                       QByteArray::fromHex("0000030000000000030000000000");
    bytes[8] = char(tag);
    return bytes;
}

// The start of an enhanced metafile, with the bytes RTF gives a meaning to, as \bin data.
QByteArray enhancedMetafile() {
    // Putting {\} and CR LF inside the data tests that \bin data is taken by count and copied raw.
    // As hex or plain text these bytes would be parsed as groups, a control symbol or ignored line
    // breaks.
    QByteArray bytes = QByteArray::fromHex("010000006c000000") + QByteArray(32, '\0') + " EMF" +
                       "{\\}\r\n" + QByteArray::fromHex("0e000000140000000000000010000000");
    return bytes;
}

// Holds the whole sample plus each picture group alone, so tests can search the writer's output
// for every group verbatim.
struct PictureFile {
    QByteArray rtf;
    // Each picture's RTF as the file holds it.
    QByteArray wmf;
    QByteArray emf;
    QByteArray dib;
    QByteArray png;
};

// Pictures the way Word and WordPad store them: a metafile in hex, an enhanced metafile as
// binary, a device-independent bitmap, and a PNG with its metafile form for older readers.
PictureFile pictureFile() {
    // Four pictures, each after a label in its own paragraph: a metafile in hex with a goal size,
    // and an enhanced metafile with \picprop, scaling, crop, \bliptag and \blipuid before its \bin
    // data. A bitmap follows as hex lines, then a PNG in \shppict with a metafile fallback. The
    // fill colours differ, so the images can be told apart.
    QImage dibImage(2, 2, QImage::Format_RGB32);
    dibImage.fill(Qt::yellow);
    QImage pngImage(3, 2, QImage::Format_RGB32);
    pngImage.fill(Qt::magenta);
    const QByteArray emf = enhancedMetafile();
    PictureFile file;
    file.wmf = "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 " +
               metafile(1).toHex() + "}";
    file.emf = "{\\pict{\\*\\picprop\\shplid1025{\\sp{\\sn shapeType}{\\sv 75}}}"
               "\\picscalex80\\picscaley90\\piccropl0\\emfblip\\picw1000\\pich500"
               "\\picwgoal567\\pichgoal283\\bliptag-12345{\\*\\blipuid "
               "00112233445566778899aabbccddeeff}\\bin" +
               QByteArray::number(emf.size()) + " " + emf + "}";
    // \dibitmap data carries no bitmap file header, so the first 14 bytes of the encoded BMP, its
    // file header, are cut off.
    file.dib = "{\\pict\\dibitmap0\\wbmbitspixel32\\wbmplanes1\\wbmwidthbytes8\\picw2\\pich2"
               "\\picwgoal300\\pichgoal300\r\n" +
               hexLines(encoded(dibImage, "BMP").mid(14)) + "}";
    // metafile(2) keeps the fallback's hex distinct from the WMF picture's, so each one can be
    // counted separately in the output.
    file.png = "{\\*\\shppict{\\pict\\pngblip\\picw3\\pich2\\picwgoal45\\pichgoal30\\bliptag7"
               "{\\*\\blipuid 0000000700000007000000070000000f}\r\n" +
               hexLines(encoded(pngImage, "PNG")) +
               "}}\r\n{\\nonshppict{\\pict\\wmetafile8"
               "\\picw79\\pich53\\picwgoal45\\pichgoal30 " +
               metafile(2).toHex() + "}}";
    file.rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\r\n\\pard\\f0 WMF " +
               file.wmf + "\\par\r\nEMF " + file.emf + "\\par\r\nDIB " + file.dib +
               "\\par\r\nPNG " + file.png + " end\\par\r\n}";
    return file;
}

// Collects image formats in document order. For the picture sample that order is WMF, EMF, DIB,
// PNG, so index 3 is the PNG.
QList<QTextImageFormat> imagesIn(const QTextDocument& document) {
    QList<QTextImageFormat> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                images.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return images;
}

TEST(RtfWriterTest, PicturesAsReadAreWrittenBackByteForByte) {
    const PictureFile file = pictureFile();
    QTextDocument document;
    ASSERT_TRUE(RtfReader::read(file.rtf, &document));
    const QByteArray rtf = RtfWriter::write(document);
    // Each group must appear exactly once, byte for byte, including the PNG's \shppict wrapper
    // with its fallback. Exactly once also means no group is written twice.
    for (const QByteArray& picture : {file.wmf, file.emf, file.dib, file.png}) {
        EXPECT_TRUE(rtf.contains(picture)) << picture.left(40).toStdString();
        EXPECT_EQ(rtf.count(picture), 1);
    }

    const auto read = readBack(document);
    EXPECT_EQ(read->toRawText(), document.toRawText());
    const QList<QTextImageFormat> before = imagesIn(document);
    const QList<QTextImageFormat> after = imagesIn(*read);
    ASSERT_EQ(before.size(), 4);
    ASSERT_EQ(after.size(), 4);
    for (qsizetype i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].width(), before[i].width());
        EXPECT_EQ(after[i].height(), before[i].height());
    }
    const QImage png =
        read->resource(QTextDocument::ImageResource, QUrl(after[3].name())).value<QImage>();
    EXPECT_EQ(png.pixelColor(0, 0), QColor(Qt::magenta));
    // What was read back is written as the first writing was.
    EXPECT_EQ(RtfWriter::write(*read), rtf);
}

// After the first image, the WMF, is deleted and the third, the DIB, is copied to the end, the WMF
// bytes must be gone from the output. The DIB's group must appear twice, since the copy keeps the
// image name.
TEST(RtfWriterTest, PictureDeletedOrCopiedByTheUser) {
    const PictureFile file = pictureFile();
    QTextDocument document;
    ASSERT_TRUE(RtfReader::read(file.rtf, &document));
    QTextCursor wmf = document.find(QString(QChar::ObjectReplacementCharacter));
    ASSERT_FALSE(wmf.isNull());
    // Starting at 0 finds the first image, and two more searches, each starting after the previous
    // match, reach the third.
    QTextCursor dib = document.find(QString(QChar::ObjectReplacementCharacter), 0);
    for (int i = 0; i < 2; ++i)
        dib = document.find(QString(QChar::ObjectReplacementCharacter), dib);
    ASSERT_FALSE(dib.isNull());
    // A copy pasted in goes through HTML, as QTextEdit's clipboard does; it keeps the name.
    const QString copied = QTextDocumentFragment(dib).toHtml();
    wmf.removeSelectedText();
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertFragment(QTextDocumentFragment::fromHtml(copied, &document));

    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_FALSE(rtf.contains(file.wmf));
    // The metafile's hex must be absent in any form, not just inside its original group.
    EXPECT_FALSE(rtf.contains(metafile(1).toHex()));
    EXPECT_EQ(rtf.count(file.dib), 2);
    EXPECT_TRUE(rtf.contains(file.emf));
    EXPECT_TRUE(rtf.contains(file.png));
    // EMF, DIB, PNG and the copied DIB make four images after reading back.
    EXPECT_EQ(imagesIn(*readBack(document)).size(), 4);
}

// Only a group that holds nothing but its picture can be written back as it came; anything
// else in it is text or formatting that the document already has.
TEST(RtfWriterTest, PictureGroupsThatHoldMoreAreNotCopied) {
    // A 1×1 PNG picture group, used as the \shppict content in the wrapper cases.
    const QByteArray png =
        "{\\pict\\pngblip " + encoded(QImage(1, 1, QImage::Format_RGB32), "PNG").toHex() + "}";
    const QByteArray wmf = "{\\pict\\wmetafile8 0100}";
    struct Case {
        const char* name;
        QByteArray rtf;
        // Bytes the output holds, and bytes it must not hold.
        QByteArray kept;
        QByteArray notKept;
    };
    // With a \par before \pict only the picture group is copied, while a starred \pict, or unknown
    // words and skipped groups, are copied whole. An \object with a result inside, or a truncated
    // group, leads the writer to write a PNG instead. Text after the \shppict group or inside the
    // wrapper stops the fallback or the wrapper from being copied.
    const Case cases[] = {
        {"paragraph before \\pict", "{\\rtf1 a{\\par\\pict\\wmetafile8 0100}b}", wmf,
         "\\par\\pict"},
        {"starred \\pict",
         "{\\rtf1 a{\\*\\pict\\wmetafile8 0100}b}",
         "{\\*\\pict\\wmetafile8 0100}",
         {}},
        {"unknown words and skipped groups",
         "{\\rtf1 a{\\pict\\wmetafile8\\foo7{\\*\\bar x}{\\info y}0100}b}",
         "{\\pict\\wmetafile8\\foo7{\\*\\bar x}{\\info y}0100}",
         {}},
        {"object result in the picture",
         "{\\rtf1 a{\\pict\\wmetafile8{\\object{\\result in}}0100}b}", "\\pngblip", "\\object"},
        {"fallback after text", "{\\rtf1 a{\\*\\shppict" + png + "} x{\\nonshppict" + wmf + "}b}",
         "{\\*\\shppict" + png + "}", "nonshppict"},
        {"text inside the wrapper",
         "{\\rtf1 a{\\*\\shppict" + png + "y}{\\nonshppict" + wmf + "}b}", png, "shppict"},
        {"truncated", "{\\rtf1 a{\\pict\\wmetafile8 0100", "\\pngblip", "wmetafile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        ASSERT_TRUE(RtfReader::read(c.rtf, &document));
        const QByteArray rtf = RtfWriter::write(document);
        EXPECT_TRUE(rtf.contains(c.kept)) << rtf.toStdString();
        if (!c.notKept.isEmpty()) {
            EXPECT_FALSE(rtf.contains(c.notKept)) << rtf.toStdString();
        }
        // Whatever is copied, reading back must give the same text, block count and number of
        // images.
        const auto read = readBack(document);
        EXPECT_EQ(read->toRawText(), document.toRawText());
        EXPECT_EQ(read->blockCount(), document.blockCount());
        EXPECT_EQ(imagesIn(*read).size(), imagesIn(document).size());
    }
}

// An image whose name has no resource is left out of the output, and the text on both sides of it
// is kept.
TEST(RtfWriterTest, ImagesWithoutResourceAreLeftOut) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a");
    QTextImageFormat missing;
    missing.setName("mem:nothing");
    cursor.insertImage(missing);
    cursor.insertText("b");
    EXPECT_EQ(readBack(document)->toRawText(), "ab");
}

// A document with no content still has one empty block, and must read back as exactly one empty
// block.
TEST(RtfWriterTest, EmptyDocumentReadsBackEmpty) {
    const QTextDocument document;
    const auto read = readBack(document);
    EXPECT_EQ(read->blockCount(), 1);
    EXPECT_TRUE(read->toRawText().isEmpty());
}

} // namespace
