#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<QTextDocument> readBack(const QTextDocument& document) {
    auto read = std::make_unique<QTextDocument>();
    EXPECT_TRUE(RtfReader::read(RtfWriter::write(document), read.get()));
    return read;
}

// Every property the expected format sets has the same value in the actual one.
void expectProperties(const QTextFormat& actual, const QTextFormat& expected) {
    const QMap<int, QVariant> properties = expected.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        EXPECT_EQ(actual.property(it.key()), it.value()) << "property " << std::hex << it.key();
}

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
        for (const char byte : rtf) {
            EXPECT_LT(static_cast<unsigned char>(byte), 0x80);
            if (byte == '{')
                ++depth;
            else if (byte == '}')
                --depth;
        }
        // Escaped braces are counted too; text with unequal numbers of them has none here.
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(readBack(document)->toRawText(), c.text);
    }
}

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
    ASSERT_EQ(read->toRawText(), document.toRawText());
    for (std::size_t i = 0; i < formats.size(); ++i) {
        SCOPED_TRACE(i);
        expectProperties(read->find(QString("w%1").arg(i)).charFormat(), formats[i]);
    }
    EXPECT_FALSE(read->find(" ").charFormat().isAnchor());
}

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
    EXPECT_EQ(readTable->cellAt(inner.position()).row(), 1);
    EXPECT_EQ(read->toPlainText(), document.toPlainText());
}

TEST(RtfWriterTest, ImagesAreWrittenFromTheirResources) {
    QImage red(3, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage green(2, 2, QImage::Format_ARGB32);
    green.fill(Qt::green);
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

TEST(RtfWriterTest, EmptyDocumentReadsBackEmpty) {
    const QTextDocument document;
    const auto read = readBack(document);
    EXPECT_EQ(read->blockCount(), 1);
    EXPECT_TRUE(read->toRawText().isEmpty());
}

} // namespace
