/*
 * Checks that RtfReader::read turns RTF bytes into a QTextDocument. It covers text in legacy code
 * pages and Unicode escapes, character and paragraph formats, lists, tables with merges and
 * nesting, pictures as image resources, fields, skipped destinations, damaged input and reading
 * time. Sample documents are raw-string constants fed through readRtf, and assertions find text
 * with QTextDocument::find, then compare its formats and structure. The last test writes each read
 * sample with RtfWriter::write and reads it again. It compares the two documents piece by piece,
 * then checks that a second write yields the same bytes.
 */
#include "viewers/richtext/rtfreader.h"
#include "viewers/richtext/rtfwriter.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Reads into a fresh document and prints the reader's error text when read fails. The document is
// still returned, so the calling test goes on checking whatever was read.
std::unique_ptr<QTextDocument> readRtf(const QByteArray& rtf) {
    auto document = std::make_unique<QTextDocument>();
    QString error;
    EXPECT_TRUE(RtfReader::read(rtf, document.get(), &error)) << error.toStdString();
    return document;
}

// The format of the last character of the first occurrence of text.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text) {
    // Because only the last matched character counts, a test can search "Smith" and "Smith," to
    // check the name and the comma after it separately. A miss is reported, but the format of the
    // null cursor is still returned.
    const QTextCursor found = document.find(text);
    EXPECT_FALSE(found.isNull()) << text.toStdString();
    return found.charFormat();
}

// This helper does not check that the text was found. A wrong search string only shows up when the
// returned format fails the later comparison.
QTextBlockFormat blockFormatOf(const QTextDocument& document, const QString& text) {
    return document.find(text).blockFormat();
}

// Only direct child frames are searched. A table nested in a cell is found by calling this again
// with the outer table as the frame, as the nested-table test does.
QList<QTextTable*> tablesIn(const QTextFrame* frame) {
    QList<QTextTable*> tables;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
    }
    return tables;
}

// Encodes a solid-colour image of the given size as PNG in memory, so tests know exactly which
// pixels to expect after reading.
QByteArray pngBytes(const QColor& color, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Returns the PNG as hexadecimal text, the form a \pict group holds its data in when \bin is not
// used.
QByteArray pngHex(const QColor& color, QSize size) {
    return pngBytes(color, size).toHex();
}

// Walks every fragment of every block in document order. Blocks inside table cells are ordinary
// document blocks, so their images are collected too.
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

// As WordPad saves a short letter.
const QByteArray kLetter =
    R"({\rtf1\ansi\ansicpg1252\deff0\nouicompat\deflang1033{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\froman\fprq2\fcharset0 Times New Roman;}}
{\colortbl ;\red255\green0\blue0;\red0\green77\blue187;}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\sa200\sl276\slmult1\qr\f0\fs22\lang9 12 May 2024\par
\pard\sa200\sl276\slmult1 Dear \b Ms\b0  \i Smith\i0 ,\par
\cf1 Red text\cf0  and \highlight2 marked\highlight0  and \ul underlined\ulnone  and \strike gone\strike0 .\par
\qc\f1\fs32 Centered title\par
\pard\li720\ri360\fi-360\sb120\f0\fs22 x\super 2\nosupersub  H\sub 2\nosupersub O\par
}
)";

// Word's list layout: the marker as \listtext, the list in \listtable and \ls.
const QByteArray kWordLists =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f3\fbidi \froman\fcharset2\fprq2 Symbol;}}
{\*\listtable
{\list\listtemplateid1{\listlevel\levelnfc23\levelnfcn23\leveljc0\levelfollow0\levelstartat1{\leveltext\leveltemplateid67698689\'01\u-3913 ?;}{\levelnumbers;}\f3\fi-360\li720}\listid100}
{\list\listtemplateid2{\listlevel\levelnfc0\leveljc0\levelfollow0\levelstartat1{\leveltext\'02\'00);}{\levelnumbers\'01;}\fi-360\li720}{\listlevel\levelnfc4\leveljc0\levelstartat1{\leveltext\'02\'01.;}{\levelnumbers\'01;}\fi-360\li1440}\listid200}}
{\*\listoverridetable{\listoverride\listid100\listoverridecount0\ls1}{\listoverride\listid200\listoverridecount0\ls2}}
\pard\f0\fs20 Shopping:\par
{\listtext\pard\plain\f3\fs20 \'b7\tab}\pard\fi-360\li720\ls1\f0\fs20 Milk\par
{\listtext\pard\plain\f3\fs20 \'b7\tab}Bread\par
\pard Steps:\par
{\listtext\pard\plain\f0\fs20 1)\tab}\pard\fi-360\li720\ls2\f0\fs20 Open\par
{\listtext\pard\plain\f0\fs20 a.\tab}\pard\fi-360\li1440\ls2\ilvl1\f0\fs20 Carefully\par
{\listtext\pard\plain\f0\fs20 2)\tab}\pard\fi-360\li720\ls2\f0\fs20 Close\par
}
)";

// WordPad's list layout: \pntext and a {\*\pn} group that later paragraphs inherit.
const QByteArray kWordPadLists =
    R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fnil\fcharset0 Calibri;}{\f1\fnil\fcharset2 Symbol;}}
\pard\f0\fs22 Intro\par
{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-360\li720 One\par
{\pntext\f1\'B7\tab}Two\par
\pard{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pnf0\pnindent0\pnstart1\pndec{\pntxta.}}\fi-360\li720 First\par
{\pntext\f0 2.\tab}Second\par
\pard End\par
}
)";

// Word's layout of a 2x3 table with borders, described before and again after each row.
const QByteArray kTable = R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}
{\colortbl;\red255\green255\blue0;}
\pard\f0\fs20 Before\par
\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10\cellx1500\clcbpat1\cellx3000\cellx6000
\pard\intbl A1\cell B1\cell {\b C1}\cell
\pard\intbl{\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\cellx1500\clcbpat1\cellx3000\cellx6000\row}
\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\cellx1500\cellx3000\cellx6000
\pard\intbl\qc A2\cell B2\par second line\cell \i C2\i0\cell
\pard\intbl{\trowd\trgaph108\trleft-108\clbrdrt\brdrs\brdrw10\cellx1500\cellx3000\cellx6000\row}
\pard After\par
}
)";

// Built at run time because its PNG data is generated. The \shppict group holds the real PNG and
// the \nonshppict group holds a metafile fallback, so the reader must keep the first and leave out
// the second. \picwgoal600 and \pichgoal900 are in twips: 600/15 = 40 and 900/15 = 60 pixels.
QByteArray pictureDocument() {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0 See {\\*\\shppict{\\pict"
           "\\pngblip\\picw2\\pich3\\picwgoal600\\pichgoal900\n" +
           pngHex(Qt::red, {2, 3}) +
           "}}{\\nonshppict{\\pict\\wmetafile8\\picw53\\pich79 0100090000}} here.\\par}";
}

// Cyrillic in the document's code page, escaped Unicode with fallbacks, a surrogate pair.
const QByteArray kCyrillic = R"({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset204 Arial;}}
\pard\f0\fs24 \'cf\'f0\'e8\'e2\'e5\'f2, \uc1\u1084?\u1080?\u1088?! \u-10179?\u-8694?\par
}
)";

// The letter sample fixes the unit rules. Twips become pixels by dividing by 15, and half-points
// become points by halving, so \fs22 is 11 pt and \fs32 is 16 pt. Colour-table indexes count from
// the empty first entry, so \cf1 is (255,0,0) and \highlight2 is (0,77,187).
TEST(RtfReaderTest, ReadsWordPadLetterWithFontsColoursAndAlignment) {
    const auto document = readRtf(kLetter);
    // Each \par becomes a block boundary, seen as U+2029 in toRawText. The \par just before the
    // closing brace adds no empty block at the end.
    EXPECT_EQ(document->toRawText(),
              QString("12 May 2024\u2029Dear Ms Smith,\u2029Red text and marked and underlined "
                      "and gone.\u2029Centered title\u2029x2 H2O"));

    const QTextCharFormat date = formatOf(*document, "12 May");
    EXPECT_EQ(date.fontFamilies().toStringList(), QStringList{"Calibri"});
    EXPECT_EQ(date.fontPointSize(), 11.0);
    EXPECT_EQ(date.fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(*document, "Ms").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*document, "Smith").fontItalic());
    // "Smith," ends on the comma that follows \i0, so this checks that italic stops exactly at the
    // control word.
    EXPECT_FALSE(formatOf(*document, "Smith,").fontItalic());
    EXPECT_EQ(formatOf(*document, "Red text").foreground().color(), QColor(255, 0, 0));
    // \cf0 selects the automatic colour, which must leave no foreground property at all rather
    // than set an explicit black.
    EXPECT_FALSE(formatOf(*document, "text and").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(formatOf(*document, "marked").background().color(), QColor(0, 77, 187));
    EXPECT_TRUE(formatOf(*document, "underlined").fontUnderline());
    EXPECT_FALSE(formatOf(*document, "underlined and").fontUnderline());
    EXPECT_TRUE(formatOf(*document, "gone").fontStrikeOut());

    const QTextCharFormat title = formatOf(*document, "Centered title");
    EXPECT_EQ(title.fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // \froman in the font table becomes a serif style hint next to the family name.
    EXPECT_EQ(title.fontStyleHint(), QFont::Serif);
    EXPECT_EQ(title.fontPointSize(), 16.0);

    // Both superscript and subscript end at \nosupersub. That is why the O after "H2" is back to
    // normal alignment on the next line.
    EXPECT_EQ(formatOf(*document, "x2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(formatOf(*document, "H2").verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_EQ(formatOf(*document, "H2O").verticalAlignment(), QTextCharFormat::AlignNormal);

    EXPECT_EQ(blockFormatOf(*document, "12 May").alignment(), Qt::AlignRight);
    const QTextBlockFormat dear = blockFormatOf(*document, "Dear");
    EXPECT_EQ(dear.alignment(), Qt::AlignLeft);
    // \sa200 is 200 twips after the paragraph, 200/15 ≈ 13.33 px. \sl276 with \slmult1 is 276/240
    // = 1.15 of single spacing, stored as a proportional height of 115.
    EXPECT_EQ(dear.bottomMargin(), 200 / 15.0);
    EXPECT_EQ(dear.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(dear.lineHeight(), 115.0);
    // \qc without \pard keeps the paragraph's other properties.
    EXPECT_EQ(blockFormatOf(*document, "Centered").alignment(), Qt::AlignHCenter);
    // The \sa200 from the earlier \pard carries over too, because no new \pard came before this
    // paragraph.
    EXPECT_EQ(blockFormatOf(*document, "Centered").bottomMargin(), 200 / 15.0);
    const QTextBlockFormat indented = blockFormatOf(*document, "H2O");
    // Worked values: \li720 gives 720/15 = 48 px, \ri360 gives 24, \fi-360 gives a first-line
    // indent of −24, and \sb120 gives 8 px above.
    EXPECT_EQ(indented.leftMargin(), 48.0);
    EXPECT_EQ(indented.rightMargin(), 24.0);
    EXPECT_EQ(indented.textIndent(), -24.0);
    EXPECT_EQ(indented.topMargin(), 8.0);
}

// Each case lists the paragraphs expected to be list items, and the marker text from \listtext or
// \pntext must vanish from the plain text. sameList pairs item indexes that must share one
// QTextList.
TEST(RtfReaderTest, ListsBecomeTextListsWithoutTheirMarkerText) {
    // indent is the expected QTextListFormat level. suffix is checked only for numbered styles,
    // since bullets have no number suffix.
    struct Item {
        const char* text;
        QTextListFormat::Style style;
        int indent;
        QString suffix;
    };
    struct Case {
        const char* name;
        QByteArray rtf;
        QString plainText;
        std::vector<Item> items;
        // Pairs of item indexes in one QTextList.
        std::vector<std::pair<int, int>> sameList;
    };
    // In the first case, the \ilvl1 item sits between two level-0 items of \ls2 but forms its own
    // list at indent 2, while Open and Close share one list. In the second case, the {\*\pn} group
    // carries over to the next paragraph without a group of its own, and the \pard before First
    // starts a new numbered list.
    const Case cases[] = {
        {"Word",
         kWordLists,
         "Shopping:\u2029Milk\u2029Bread\u2029Steps:\u2029Open\u2029Carefully\u2029Close",
         {{"Milk", QTextListFormat::ListDisc, 1, "."},
          {"Bread", QTextListFormat::ListDisc, 1, "."},
          {"Open", QTextListFormat::ListDecimal, 1, ")"},
          {"Carefully", QTextListFormat::ListLowerAlpha, 2, "."},
          {"Close", QTextListFormat::ListDecimal, 1, ")"}},
         {{0, 1}, {2, 4}}},
        {"WordPad",
         kWordPadLists,
         "Intro\u2029One\u2029Two\u2029First\u2029Second\u2029End",
         {{"One", QTextListFormat::ListDisc, 1, "."},
          {"Two", QTextListFormat::ListDisc, 1, "."},
          {"First", QTextListFormat::ListDecimal, 1, "."},
          {"Second", QTextListFormat::ListDecimal, 1, "."}},
         {{0, 1}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = readRtf(c.rtf);
        EXPECT_EQ(document->toRawText(), c.plainText);
        std::vector<QTextList*> lists;
        for (const Item& item : c.items) {
            SCOPED_TRACE(item.text);
            // ASSERT_NE returns from the whole test at the first item without a list, because the
            // lines after it would dereference a null list.
            QTextList* list = document->find(item.text).block().textList();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->format().style(), item.style);
            EXPECT_EQ(list->format().indent(), item.indent);
            if (item.style != QTextListFormat::ListDisc) {
                EXPECT_EQ(list->format().numberSuffix(), item.suffix);
            }
            // The list's own indent plus the block's margin give RTF's \li.
            const double left = blockFormatOf(*document, item.text).leftMargin();
            // Worked example with the default indentWidth of 40: \li720 is 48 px, so a level-1
            // item keeps 48 − 40 = 8 px of block margin. The level-2 item at \li1440 keeps 96 − 80
            // = 16 px.
            EXPECT_EQ(left + item.indent * document->indentWidth(), item.indent * 48.0);
            lists.push_back(list);
        }
        for (const auto& [first, second] : c.sameList)
            EXPECT_EQ(lists[first], lists[second]);
        // In each case the first and last items belong to different list descriptions, so the
        // reader must not merge them into one QTextList.
        EXPECT_NE(lists.front(), lists.back());
        // Every block is checked against the item texts, so headings and other paragraphs between
        // the lists must stay outside any list.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const bool item = std::any_of(c.items.begin(), c.items.end(), [&](const Item& i) {
                return block.text() == QLatin1String(i.text);
            });
            EXPECT_EQ(block.textList() != nullptr, item) << block.text().toStdString();
        }
    }
}

// With no \listtable, \ls or \pn group, the \pntext marker cannot be tied to a list, so it stays
// as text. The Symbol-charset byte comes out as U+2022 and \tab as a tab.
TEST(RtfReaderTest, MarkerTextStaysWhereNoListIsDescribed) {
    const auto document = readRtf(R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}
{\pntext\f1\'B7\tab}\fi-360\li720 Loose\par})");
    EXPECT_EQ(document->toRawText(), QString("\u2022\tLoose"));
    EXPECT_EQ(document->begin().textList(), nullptr);
}

// The table sample describes each row twice, once before its cells and again in a nested group
// before \row. The reader must still build one 2×3 table, not extra rows. B2 contains a \par, so
// that cell holds two paragraphs.
TEST(RtfReaderTest, TableRowsBecomeQTextTableWithCellWidthsAndFormatting) {
    const auto document = readRtf(kTable);
    const QList<QTextTable*> tables = tablesIn(document->rootFrame());
    ASSERT_EQ(tables.size(), 1);
    QTextTable* table = tables.front();
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);

    const QStringList expected = {"A1", "B1", "C1", "A2", "B2\u2029second line", "C2"};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            QTextCursor cursor = cell.firstCursorPosition();
            // Selecting from the cell's first cursor position to its last captures all of its
            // text, including the paragraph separator inside B2.
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            EXPECT_EQ(cursor.selectedText(), expected[row * 3 + column]) << row << "," << column;
        }
    }
    EXPECT_EQ(formatOf(*document, "C1").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(*document, "C2").fontItalic());
    EXPECT_FALSE(formatOf(*document, "A2").fontItalic());
    EXPECT_EQ(blockFormatOf(*document, "A2").alignment(), Qt::AlignHCenter);
    // \clcbpat1 on the middle cell of the first row is colour-table index 1, yellow. The second
    // row's description has no pattern, so its middle cell gets no brush.
    EXPECT_EQ(table->cellAt(0, 1).format().background().color(), QColor(255, 255, 0));
    EXPECT_EQ(table->cellAt(1, 1).format().background().style(), Qt::NoBrush);

    const QTextTableFormat format = table->format();
    // The \brdrw10 borders only need to produce a non-zero table border; the exact width is not
    // pinned.
    EXPECT_GE(format.border(), 1.0);
    const QList<QTextLength> widths = format.columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // Widths come from consecutive \cellx edges, with the first measured from \trleft. That gives
    // (1500 − (−108)) / 15 = 107.2 px, (3000 − 1500) / 15 = 100 px and (6000 − 3000) / 15 = 200
    // px.
    EXPECT_EQ(widths[0], QTextLength(QTextLength::FixedLength, 1608 / 15.0));
    EXPECT_EQ(widths[1], QTextLength(QTextLength::FixedLength, 100.0));
    EXPECT_EQ(widths[2], QTextLength(QTextLength::FixedLength, 200.0));

    // The paragraphs around the table stay outside it.
    EXPECT_EQ(document->find("Before").currentTable(), nullptr);
    EXPECT_EQ(document->find("After").currentTable(), nullptr);
    EXPECT_EQ(document->find("A1").currentTable(), table);
}

// Nested cells end with \nestcell and nested rows with \nestrow, with their row properties in
// {\*\nesttableprops}. \itap gives each paragraph's nesting depth. The outer row's first cell ends
// only at the \cell after both nested rows, so the whole nested table lands in outer cell (0,0).
TEST(RtfReaderTest, NestedTableGoesIntoItsCell) {
    const auto document = readRtf(R"({\rtf1\trowd\cellx3000\cellx6000
\pard\intbl\itap1 Outer\par
\pard\intbl\itap2 N1\nestcell N2\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}
\pard\intbl\itap2 N3\nestcell N4\nestcell{\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables\par}
\pard\intbl\itap1 \cell Right\cell{\trowd\cellx3000\cellx6000\row}
\pard Done\par})");
    const QList<QTextTable*> outer = tablesIn(document->rootFrame());
    ASSERT_EQ(outer.size(), 1);
    EXPECT_EQ(outer.front()->rows(), 1);
    EXPECT_EQ(outer.front()->columns(), 2);
    const QList<QTextTable*> nested = tablesIn(outer.front());
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested.front()->rows(), 2);
    EXPECT_EQ(nested.front()->columns(), 2);
    EXPECT_EQ(document->find("N4").currentTable(), nested.front());
    // cellAt with a document position returns the cell containing that position; N4 must be in the
    // second nested row.
    EXPECT_EQ(nested.front()->cellAt(document->find("N4").position()).row(), 1);
    EXPECT_EQ(document->find("Right").currentTable(), outer.front());
    EXPECT_EQ(outer.front()->cellAt(document->find("Right").position()).column(), 1);
    EXPECT_EQ(document->find("Done").currentTable(), nullptr);
}

// \clvmgf starts a vertical merge that \clvmrg continues in the row below, and \clmgf starts a
// horizontal merge that \clmrg continues. The result is that cell (0,0) spans two rows and the
// cell at (0,1) spans two columns, so (0,2) reports column 1.
TEST(RtfReaderTest, MergedCellsSpanRowsAndColumns) {
    const auto document = readRtf(R"({\rtf1
\trowd\clvmgf\cellx1000\clmgf\cellx2000\clmrg\cellx3000
\pard\intbl Tall\cell Wide\cell\cell\row
\trowd\clvmrg\cellx1000\cellx2000\cellx3000
\pard\intbl\cell x\cell y\cell\row})");
    const QList<QTextTable*> tables = tablesIn(document->rootFrame());
    ASSERT_EQ(tables.size(), 1);
    // Asking for (1,0) returns the merged cell, which reports its top row, 0.
    const QTextTableCell tall = tables.front()->cellAt(1, 0);
    EXPECT_EQ(tall.row(), 0);
    EXPECT_EQ(tall.rowSpan(), 2);
    EXPECT_EQ(tables.front()->cellAt(0, 2).column(), 1);
    EXPECT_EQ(tables.front()->cellAt(0, 1).columnSpan(), 2);
}

// Every picture must become one image character whose name leads to a QImage resource. A picture
// that cannot be decoded gets a placeholder image, checked by its light grey centre pixel (0xE0,
// 0xE0, 0xE0).
TEST(RtfReaderTest, PicturesBecomeImageResourcesOrPlaceholders) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QSizeF displaySize;
        // The colour of the stored image; invalid for a placeholder.
        QColor color;
        QSize imageSize;
    };
    // In the \bin case the PNG bytes are raw binary preceded by their byte count. The reader must
    // take exactly that many bytes without parsing them as RTF.
    const QByteArray png = pngBytes(Qt::blue, {4, 2});
    // Worked sizes: \picscalex50 and \picscaley200 turn the 4×2 image into 2×4, and goal sizes of
    // 1500×750 twips give 100×50. A metafile of 2540×1270 hundredths of a millimetre is 1 × 0.5
    // inch, so 96×48 at 96 px per inch. A picture with neither kind nor size gets 96×96.
    const Case cases[] = {
        // \shppict is taken, its \nonshppict fallback left out.
        {"png hex in shppict", pictureDocument(), {40, 60}, Qt::red, {2, 3}},
        {"png as \\bin",
         "{\\rtf1{\\pict\\pngblip\\picscalex50\\picscaley200\\bin" +
             QByteArray::number(png.size()) + " " + png + "}}",
         {2, 4},
         Qt::blue,
         {4, 2}},
        {"jpeg goal size",
         "{\\rtf1{\\pict\\jpegblip\\picwgoal1500\\pichgoal750 ffd8ffe000}}",
         {100, 50},
         {},
         {}},
        {"metafile",
         "{\\rtf1{\\pict\\wmetafile8\\picw2540\\pich1270 0100090000}}",
         {96, 48},
         {},
         {}},
        {"unknown kind without size", "{\\rtf1{\\pict 0102}}", {96, 96}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = readRtf(c.rtf);
        const QList<QTextImageFormat> images = imagesIn(*document);
        ASSERT_EQ(images.size(), 1);
        EXPECT_DOUBLE_EQ(images.front().width(), c.displaySize.width());
        EXPECT_DOUBLE_EQ(images.front().height(), c.displaySize.height());
        const QVariant resource =
            document->resource(QTextDocument::ImageResource, QUrl(images.front().name()));
        // The resource must be a QImage even for placeholders, so a view finds drawable data
        // behind each image name.
        ASSERT_EQ(resource.typeId(), QMetaType::QImage);
        const QImage image = resource.value<QImage>();
        ASSERT_FALSE(image.isNull());
        if (c.color.isValid()) {
            EXPECT_EQ(image.size(), c.imageSize);
            EXPECT_EQ(image.pixelColor(0, 0), c.color);
        } else {
            EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2),
                      QColor(0xE0, 0xE0, 0xE0));
        }
    }
}

// Two pictures in one document must get different resource names, or the second addResource would
// replace the first image. The green pixel of the second confirms that its name maps to its own
// data.
TEST(RtfReaderTest, PicturesGetTheirOwnResources) {
    const auto document = readRtf("{\\rtf1{\\pict\\pngblip " + pngHex(Qt::red, {1, 1}) +
                                  "}{\\pict\\pngblip " + pngHex(Qt::green, {1, 1}) + "}}");
    const QList<QTextImageFormat> images = imagesIn(*document);
    ASSERT_EQ(images.size(), 2);
    EXPECT_NE(images[0].name(), images[1].name());
    const QImage second =
        document->resource(QTextDocument::ImageResource, QUrl(images[1].name())).value<QImage>();
    EXPECT_EQ(second.pixelColor(0, 0), QColor(Qt::green));
}

TEST(RtfReaderTest, DecodesCodePagesAndUnicodeEscapes) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    // In the Shift-JIS and GBK cases each pair of \'hh escapes makes one character. Control
    // symbols map to fixed characters: \~ to a no-break space, \- to a soft hyphen, \_ to a
    // non-breaking hyphen and \line to U+2028. Raw CR and LF in the file are ignored, and \v text
    // is dropped.
    const Case cases[] = {
        {"ansicpg1251 bytes, \\u with fallbacks, surrogate pair", kCyrillic,
         QString("Привет, мир! \U0001F60A")},
        {"windows-1252 by default", R"({\rtf1 \'80\'e9\'93x\'94})", QString("€é“x”")},
        {"font charset over document code page",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset238 Arial CE;}{\f2\fcharset161 Greek;}}\f0\'b9\f1\'b9\f2\'e1})",
         QString("¹ą\u03B1")},
        {"\\cpg over \\fcharset", R"({\rtf1{\fonttbl{\f0\fcharset0\cpg1251 X;}}\f0\'c4})",
         QString("Д")},
        {"Shift-JIS pairs",
         R"({\rtf1\ansi{\fonttbl{\f1\fcharset128 MS Mincho;}}\f1\'82\'a0\'93\'fa})",
         QString("あ日")},
        {"GBK pairs", R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", QString("中文")},
        {"\\uc2 skips two fallback bytes", R"({\rtf1\uc2\u26085\'93\'fa!})", QString("日!")},
        {"\\uc0 skips nothing", R"({\rtf1\uc0\u1103 x})", QString("яx")},
        {"fallback count ends with the group", R"({\rtf1{\uc3\u1103 a}b})", QString("яb")},
        {"negative \\u", R"({\rtf1\u-3913?})", QString(QChar(0xF0B7))},
        {"lone surrogate", R"({\rtf1 a\u-10179?b})", QString("a\uFFFDb")},
        {"control symbols",
         R"({\rtf1 a\~b\-c\_d\{\}\\\tab e\line f\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
         QString("a\u00A0b\u00ADc\u2011d{}\\\te\u2028f—–‘’“”•")},
        {"line breaks in the file are not text", "{\\rtf1 a\r\nb\nc}", QString("abc")},
        {"hidden text", R"({\rtf1 shown{\v hidden} too})", QString("shown too")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRtf(c.rtf)->toRawText(), c.text);
    }
}

// Font tables, stylesheets, info, headers, footers, footnotes and bookmarks are skipped, and so is
// any unknown group starred with \*. An unknown control word without \* is dropped, but the text
// after it is kept. Fields and objects contribute only their result text.
TEST(RtfReaderTest, KeepsOnlyTheTextOfDestinations) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    // In the \bin3 case, the space ends the control word and the next three bytes, all closing
    // braces, are data. Only the fourth brace closes the group.
    const Case cases[] = {
        {"unknown \\* destination", R"({\rtf1 a{\*\unknownthing b{c}}d})", "ad"},
        {"unknown word without \\* is ignored", R"({\rtf1 a\unknownword b})", "ab"},
        {"header, footer, info, stylesheet",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}{\author A}}{\header H}{\footer F}Body})",
         "Body"},
        {"footnote", R"({\rtf1 Text{\super\chftn}{\footnote\pard note}.})", "Text."},
        {"field keeps its result", R"({\rtf1 Page {\field{\*\fldinst { PAGE }}{\fldrslt {7}}}.})",
         "Page 7."},
        {"object keeps its result",
         R"({\rtf1 a{\object\objemb{\*\objclass Excel}{\*\objdata 0102}{\result {shown}}}b})",
         "ashownb"},
        {"bookmarks", R"({\rtf1 a{\*\bkmkstart x}b{\*\bkmkend x}c})", "abc"},
        {"\\bin data is not text", "{\\rtf1 a{\\*\\blob\\bin3 }}}}b}", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readRtf(c.rtf)->toRawText(), c.text);
    }
}

TEST(RtfReaderTest, HyperlinkFieldMakesAnAnchor) {
    const auto document = readRtf(
        R"({\rtf1 Go {\field{\*\fldinst{HYPERLINK "https://lumetra.org/" }{{\*\datafield 00d0c9ea79}}}{\fldrslt{\ul here}}} or {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}}.})");
    EXPECT_EQ(document->toRawText(), QString("Go here or up."));
    const QTextCharFormat link = formatOf(*document, "here");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://lumetra.org/");
    EXPECT_TRUE(link.fontUnderline());
    EXPECT_EQ(formatOf(*document, "up").anchorHref(), "#top");
    EXPECT_FALSE(formatOf(*document, "or").isAnchor());
}

// A final paragraph without \par still becomes a block, and a single \par right before the end
// adds no block. Two \par in a row leave an empty last block. A backslash followed by a newline,
// \page and \sect also end paragraphs, and an empty document is one empty block.
TEST(RtfReaderTest, ParagraphsEndAtParAndAnEmptyLastParagraphIsKept) {
    struct Case {
        const char* rtf;
        QString text;
    };
    const Case cases[] = {
        {R"({\rtf1 a\par b\par})", "a\u2029b"},
        {R"({\rtf1 a\par b})", "a\u2029b"},
        {R"({\rtf1 a\par\par})", "a\u2029"},
        {R"({\rtf1 \par a})", "\u2029a"},
        {"{\\rtf1 a\\\nb}", "a\u2029b"},
        {R"({\rtf1 a\page b\sect c})", "a\u2029b\u2029c"},
        {R"({\rtf1})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        EXPECT_EQ(readRtf(c.rtf)->toRawText(), c.text);
    }
}

TEST(RtfReaderTest, GroupsBeyondTheDepthLimitKeepTheirTextAndRestoreFormatting) {
    // 10000 nested groups: the text inside must still appear. The bold set outside must be
    // restored as the groups close, and the \i inside must not leak to "bold".
    const QByteArray deep(10000, '{');
    const QByteArray close(10000, '}');
    const auto document = readRtf("{\\rtf1 {\\b " + deep + "\\i inner" + close + "bold}plain}");
    EXPECT_EQ(document->toRawText(), "innerboldplain");
    EXPECT_EQ(formatOf(*document, "bold").fontWeight(), QFont::Bold);
    EXPECT_FALSE(formatOf(*document, "bold").fontItalic());
    EXPECT_EQ(formatOf(*document, "plain").fontWeight(), QFont::Normal);
}

// Every damaged input must still make read return true. Where the expected text is null, as for
// the random bytes, only that return is checked. In toPlainText table cell boundaries appear as
// newlines, which is why the table cases expect \n around each cell, and a truncated picture still
// leaves one U+FFFC.
TEST(RtfReaderTest, SurvivesDamagedInput) {
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    };
    QByteArray garbage = "{\\rtf1 ";
    // A linear congruential generator in unsigned 32-bit arithmetic, wrapping on overflow, gives
    // the same 20000 bytes on every run. Each byte is bits 16 to 23 of the state.
    quint32 seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        garbage += char(seed >> 16);
    }
    const Case cases[] = {
        {"truncated", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 {\b Hello} wor)", "Hello wor"},
        {"truncated inside a table", R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell b)",
         "\na\nb\n"},
        {"truncated picture", R"({\rtf1 a{\pict\pngblip 89504e)", "a\uFFFC"},
        {"10,000 groups deep",
         "{\\rtf1 " + QByteArray(10000, '{') + "deep" + QByteArray(10000, '}') + "}", "deep"},
        {"1,000,000 groups, never closed", "{\\rtf1 " + QByteArray(1000000, '{') + "x", "x"},
        {"unbalanced closing braces", R"({\rtf1 a}}} b})", "a"},
        {"\\bin longer than the file", R"({\rtf1 a{\pict\pngblip\bin999999999999 xyz}b})",
         "a\uFFFC"},
        {"negative \\bin", R"({\rtf1 a\bin-5 b})", "ab"},
        {"huge numbers",
         R"({\rtf1\fs99999999999999\li-99999999999\sl2147483648{\uc99999999\u99999999999 skipped}\u-99999999999 ab\f99999999999 c})",
         "bc"},
        {"huge table measures",
         R"({\rtf1\trowd\trleft-99999999999\trgaph99999999999\cellx99999999999\cellx-99999999999\intbl x\cell y\cell\row})",
         "\nx\ny\n"},
        {"\\cell and \\row outside tables", R"({\rtf1 a\row b\cell c\nestrow})", "ab\n\nc"},
        {"random bytes", garbage, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        EXPECT_TRUE(RtfReader::read(c.rtf, &document));
        if (!c.text.isNull()) {
            EXPECT_EQ(document.toPlainText(), c.text);
        }
    }
}

// The inputs are 20000 alternating plain and bold runs, 5000 table rows each starting a vertical
// merge, and 30000 items of one list. Each must read within 10000 ms.
TEST(RtfReaderTest, LongParagraphsTablesAndListsReadInLinearTime) {
    // Each of these took minutes when every insertion, row or list item cost time in
    // proportion to what was already there.
    QByteArray paragraph = "{\\rtf1 ";
    for (int i = 0; i < 20000; ++i)
        paragraph += "a {\\b b} ";
    QByteArray table = "{\\rtf1 ";
    for (int i = 0; i < 5000; ++i)
        table += "\\trowd\\clvmgf\\cellx100\\cellx200\\pard\\intbl a\\cell b\\cell\\row\n";
    QByteArray list = "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 ";
    for (int i = 0; i < 30000; ++i)
        list += "item\\par\n";
    for (const QByteArray& rtf : {paragraph, table, list}) {
        QElapsedTimer timer;
        timer.start();
        QTextDocument document;
        // The closing brace is appended here, so each builder above only emits the body.
        EXPECT_TRUE(RtfReader::read(rtf + "}", &document));
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

// A rejected input must produce a non-empty error and leave the document's earlier text in place.
// The last check shows that a UTF-8 byte order mark and whitespace before {\rtf1 are accepted.
TEST(RtfReaderTest, RejectsInputThatIsNotRtf) {
    const QByteArray inputs[] = {"", "Hello", "{\\rtx1 a}", "\\rtf1 a", "<html>{\\rtf1}</html>"};
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        QTextDocument document("unchanged");
        QString error;
        EXPECT_FALSE(RtfReader::read(input, &document, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(document.toPlainText(), "unchanged");
    }
    QTextDocument document;
    EXPECT_TRUE(RtfReader::read("\xEF\xBB\xBF\r\n {\\rtf1 ok}", &document));
    EXPECT_EQ(document.toPlainText(), "ok");
}

// Reading what the writer made of a read document gives the same document again.

void expectSameCharFormat(const QTextCharFormat& a, const QTextCharFormat& b) {
    // Image characters are compared only by display size here; expectSameDocument compares their
    // pixel data through the resources.
    EXPECT_EQ(a.isImageFormat(), b.isImageFormat());
    if (a.isImageFormat()) {
        EXPECT_EQ(a.toImageFormat().width(), b.toImageFormat().width());
        EXPECT_EQ(a.toImageFormat().height(), b.toImageFormat().height());
        return;
    }
    EXPECT_EQ(a.fontFamilies(), b.fontFamilies());
    // The style hint is compared as a raw property, so an unset hint and an explicitly set default
    // count as different.
    EXPECT_EQ(a.property(QTextFormat::FontStyleHint), b.property(QTextFormat::FontStyleHint));
    EXPECT_EQ(a.fontPointSize(), b.fontPointSize());
    EXPECT_EQ(a.fontWeight(), b.fontWeight());
    EXPECT_EQ(a.fontItalic(), b.fontItalic());
    EXPECT_EQ(a.underlineStyle(), b.underlineStyle());
    EXPECT_EQ(a.fontStrikeOut(), b.fontStrikeOut());
    EXPECT_EQ(a.verticalAlignment(), b.verticalAlignment());
    EXPECT_EQ(a.foreground(), b.foreground());
    EXPECT_EQ(a.background(), b.background());
    EXPECT_EQ(a.anchorHref(), b.anchorHref());
}

// Compares block, list and table properties of two blocks at matching positions. ASSERT here
// returns only from this helper, so a mismatch ends this block's checks but not the caller's loop.
void expectSameBlockFormat(const QTextBlock& a, const QTextBlock& b) {
    const QTextBlockFormat fa = a.blockFormat();
    const QTextBlockFormat fb = b.blockFormat();
    EXPECT_EQ(fa.alignment(), fb.alignment());
    EXPECT_EQ(fa.leftMargin(), fb.leftMargin());
    EXPECT_EQ(fa.rightMargin(), fb.rightMargin());
    EXPECT_EQ(fa.textIndent(), fb.textIndent());
    EXPECT_EQ(fa.topMargin(), fb.topMargin());
    EXPECT_EQ(fa.bottomMargin(), fb.bottomMargin());
    EXPECT_EQ(fa.lineHeightType(), fb.lineHeightType());
    EXPECT_EQ(fa.lineHeight(), fb.lineHeight());
    ASSERT_EQ(a.textList() != nullptr, b.textList() != nullptr);
    if (a.textList()) {
        EXPECT_EQ(a.textList()->format().style(), b.textList()->format().style());
        EXPECT_EQ(a.textList()->format().indent(), b.textList()->format().indent());
        // itemText gives the marker as displayed, so numbering, prefix and suffix must match, not
        // just the style.
        EXPECT_EQ(a.textList()->itemText(a), b.textList()->itemText(b));
    }
    const QTextTable* ta = QTextCursor(a).currentTable();
    const QTextTable* tb = QTextCursor(b).currentTable();
    ASSERT_EQ(ta != nullptr, tb != nullptr);
    if (ta) {
        EXPECT_EQ(ta->rows(), tb->rows());
        EXPECT_EQ(ta->columns(), tb->columns());
        EXPECT_EQ(ta->format().columnWidthConstraints(), tb->format().columnWidthConstraints());
        // cellAt with each block's position finds the cell holding that block, so the shading is
        // compared cell by cell.
        EXPECT_EQ(ta->cellAt(a.position()).format().background(),
                  tb->cellAt(b.position()).format().background());
    }
}

// The ASSERTs on text and block count come first, because the loop pairs blocks by index and would
// otherwise compare unrelated blocks.
void expectSameDocument(const QTextDocument& a, const QTextDocument& b) {
    ASSERT_EQ(a.toRawText(), b.toRawText());
    ASSERT_EQ(a.blockCount(), b.blockCount());
    for (QTextBlock ba = a.begin(), bb = b.begin(); ba.isValid(); ba = ba.next(), bb = bb.next()) {
        SCOPED_TRACE(ba.text().toStdString());
        expectSameBlockFormat(ba, bb);
        // A block's length includes its separator, so offsets cover the text only. A cursor at
        // position + offset + 1 reports the format of the character just before it, the one at
        // offset.
        for (int offset = 0; offset < ba.length() - 1; ++offset) {
            QTextCursor ca(ba);
            QTextCursor cb(bb);
            ca.setPosition(ba.position() + offset + 1);
            cb.setPosition(bb.position() + offset + 1);
            expectSameCharFormat(ca.charFormat(), cb.charFormat());
        }
    }
    // Images are paired in document order and compared after converting both to RGB32, so the
    // stored pixel format of each resource does not matter.
    const QList<QTextImageFormat> imagesA = imagesIn(a);
    const QList<QTextImageFormat> imagesB = imagesIn(b);
    ASSERT_EQ(imagesA.size(), imagesB.size());
    for (qsizetype i = 0; i < imagesA.size(); ++i) {
        const QImage ia =
            a.resource(QTextDocument::ImageResource, QUrl(imagesA[i].name())).value<QImage>();
        const QImage ib =
            b.resource(QTextDocument::ImageResource, QUrl(imagesB[i].name())).value<QImage>();
        EXPECT_EQ(ia.convertToFormat(QImage::Format_RGB32),
                  ib.convertToFormat(QImage::Format_RGB32));
    }
}

// Each sample is read, written and read again, and the two read documents must match. The last
// check compares two writes rather than the input RTF, since the writer's bytes differ from the
// sample files.
TEST(RtfReaderTest, DocumentsSurviveWritingAndReadingBack) {
    struct Case {
        const char* name;
        QByteArray rtf;
    };
    const Case cases[] = {
        {"letter", kLetter}, {"Word lists", kWordLists},     {"WordPad lists", kWordPadLists},
        {"table", kTable},   {"picture", pictureDocument()}, {"Cyrillic and Unicode", kCyrillic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto original = readRtf(c.rtf);
        const QByteArray written = RtfWriter::write(*original);
        const auto again = readRtf(written);
        expectSameDocument(*original, *again);
        // Writing is stable once the document has been through the writer.
        EXPECT_EQ(RtfWriter::write(*again), written);
    }
}

} // namespace
