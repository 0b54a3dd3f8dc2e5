/*
 * Writes a QTextDocument as one RTF byte string. write() builds a fresh writer and walks the root
 * frame depth-first. Blocks, tables and pictures are appended to m_body, while fontIndex,
 * colorIndex and listIndex collect each font, colour and list as it is first used. header() runs
 * only after the body is done and writes the font, colour and list tables from those collections,
 * so the indices used in the body match the tables. The depth argument is 0 for body text, 1
 * inside a top-level table and more in nested tables.
 */
#include "rtfwriter.h"

#include "rtforiginalpictures.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

// 1440 twips per inch at 96 pixels per inch gives 15 twips per pixel.
constexpr double kTwipsPerPixel = 15.0;
// The text width of a Letter page with one-inch margins, shared out among columns of
// variable width.
constexpr int kPageWidth = 9360;
// The width a variable column gets even when fixed columns already fill the page.
constexpr int kMinColumnWidth = 360;
// Word's hanging indent of a list item: the marker sits this far left of the text.
constexpr int kListHang = 360;
// 64 bytes of picture data per line, which is 128 hex characters.
constexpr int kHexPerLine = 64;

int twips(double pixels) {
    // Clamping before scaling keeps the result inside int: at most 1.5e7 twips. For example, 10.4
    // px gives lround(156) = 156.
    return int(std::lround(std::clamp(pixels, -1e6, 1e6) * kTwipsPerPixel));
}

QByteArray number(int value) {
    return QByteArray::number(value);
}

QByteArray word(const char* name, int value) {
    return QByteArray("\\") + name + number(value);
}

// The \levelnfc code of a list style. Every style not listed here gets 23, which isBullet tests
// for.
int numberFormat(QTextListFormat::Style style) {
    switch (style) {
    case QTextListFormat::ListDecimal:
        return 0;
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 23;
    }
}

bool isBullet(QTextListFormat::Style style) {
    return numberFormat(style) == 23;
}

// Circle and square have their own characters; disc and every other style use U+2022.
QChar bulletCharacter(QTextListFormat::Style style) {
    switch (style) {
    case QTextListFormat::ListCircle:
        return QChar(0x25E6);
    case QTextListFormat::ListSquare:
        return QChar(0x25AA);
    default:
        return QChar(0x2022);
    }
}

const char* underlineWord(QTextCharFormat::UnderlineStyle style) {
    switch (style) {
    case QTextCharFormat::NoUnderline:
        return nullptr;
    case QTextCharFormat::DashUnderline:
        return "\\uldash";
    case QTextCharFormat::DotLine:
        return "\\uld";
    case QTextCharFormat::DashDotLine:
        return "\\uldashd";
    case QTextCharFormat::DashDotDotLine:
        return "\\uldashdd";
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        return "\\ulwave";
    default:
        return "\\ul";
    }
}

// A resource can be stored as a QImage, a QPixmap or encoded bytes. Anything else gives a null
// image, which writePicture skips.
QImage resourceImage(const QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    switch (resource.typeId()) {
    case QMetaType::QImage:
        return resource.value<QImage>();
    case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(resource.toByteArray());
    default:
        return {};
    }
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument& document) {
    // A new writer for each call, so font, colour and list tables never carry over between
    // documents.
    return RtfWriter(document).writeDocument();
}

RtfWriter::RtfWriter(const QTextDocument& document) : m_document(document) {
    // Font 0 is the document's default font, which text without a family of its own uses.
    const QFont font = document.defaultFont();
    m_fonts.append({font.family(), font.styleHint()});
}

QByteArray RtfWriter::writeDocument() {
    // The body is written first: it finds the fonts, colours and lists the header lists.
    writeFrame(m_document.rootFrame(), 0);
    // The final brace closes the \rtf1 group that header() opens.
    return header() + m_body + "}\n";
}

QByteArray RtfWriter::header() const {
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const char* family = "\\fnil";
        switch (m_fonts[i].hint) {
        case QFont::Serif:
            family = "\\froman";
            break;
        case QFont::SansSerif:
            family = "\\fswiss";
            break;
        case QFont::TypeWriter:
            family = "\\fmodern";
            break;
        case QFont::Cursive:
            family = "\\fscript";
            break;
        case QFont::Decorative:
            family = "\\fdecor";
            break;
        default:
            break;
        }
        QString name = m_fonts[i].family;
        // A semicolon ends a font table entry, so one inside the family name would cut the entry
        // short.
        name.remove(u';');
        out += "{" + word("f", int(i)) + family + "\\fcharset0 " + escaped(name) + ";}";
    }
    // The bare ";" is the automatic entry 0, so m_colors[0] becomes colour 1, as colorIndex
    // returns.
    out += "}\n{\\colortbl;";
    for (const QColor& color : m_colors)
        out += word("red", color.red()) + word("green", color.green()) +
               word("blue", color.blue()) + ";";
    out += "}\n";
    out += listTables();
    const qreal tab = m_document.defaultTextOption().tabStopDistance();
    if (tab > 0)
        out += word("deftab", twips(tab)) + "\n";
    return out;
}

// List i gets \listid i+1 and override \ls i+1; writeBlockFormat writes listIndex + 1, so the two
// agree.
QByteArray RtfWriter::listTables() const {
    if (m_lists.isEmpty())
        return {};
    QByteArray lists = "{\\*\\listtable";
    QByteArray overrides = "{\\*\\listoverridetable";
    for (qsizetype i = 0; i < m_lists.size(); ++i) {
        const QTextListFormat format = m_lists[i]->format();
        const int id = int(i) + 1;
        lists += "\n{\\list\\listtemplateid" + number(id);
        // Every level looks the same: a QTextList is one level, named by its indent.
        for (int level = 0; level < 9; ++level) {
            lists += "{\\listlevel" + word("levelnfc", numberFormat(format.style())) +
                     "\\leveljc0\\levelfollow0\\levelstartat1";
            if (isBullet(format.style())) {
                lists += "{\\leveltext\\'01" + escaped(QString(bulletCharacter(format.style()))) +
                         ";}{\\levelnumbers;}";
            } else {
                const QString prefix = format.numberPrefix();
                const QString suffix = format.numberSuffix();
                // The first byte of \leveltext counts the prefix, one number placeholder and the
                // suffix, capped to fit one byte. With prefix "(" and suffix ")" this is 3: \'03,
                // "(", \'0N for level N, ")". \levelnumbers \'02 gives the placeholder's 1-based
                // position.
                const int length = int(std::min<qsizetype>(prefix.size() + 1 + suffix.size(), 255));
                lists += "{\\leveltext\\'" + QByteArray::number(length, 16).rightJustified(2, '0') +
                         escaped(prefix) + "\\'0" + number(level) + escaped(suffix) +
                         ";}{\\levelnumbers\\'" +
                         QByteArray::number(prefix.size() + 1, 16).rightJustified(2, '0') + ";}";
            }
            // A -360 first-line indent hangs the marker. The left indent grows 720 twips per
            // level: 720 at level 0, 6480 at level 8.
            lists += word("fi", -kListHang) + word("li", (level + 1) * 720) + "}";
        }
        lists += word("listid", id) + "}";
        overrides += "\n{\\listoverride" + word("listid", id) + "\\listoverridecount0" +
                     word("ls", id) + "}";
    }
    return lists + "}\n" + overrides + "}\n";
}

// Only tables raise the depth. Other child frames share the parent's depth, so their blocks become
// paragraphs of the enclosing cell or of the body.
void RtfWriter::writeFrame(const QTextFrame* frame, int depth) {
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* child = it.currentFrame()) {
            if (const auto* table = qobject_cast<const QTextTable*>(child))
                writeTable(table, depth + 1);
            else
                writeFrame(child, depth);
        } else {
            writeBlock(it.currentBlock(), depth, "\\par");
        }
    }
}

void RtfWriter::writeTable(const QTextTable* table, int depth) {
    // Top-level tables end cells with \cell; tables nested inside a cell use \nestcell.
    const char* cellEnd = depth > 1 ? "\\nestcell" : "\\cell";
    for (int row = 0; row < table->rows(); ++row) {
        const QByteArray definition = rowDefinition(table, row);
        // Word's layout: the row is described before its cells and again before \row, since
        // nested rows in between describe themselves.
        if (depth == 1)
            m_body += definition + "\n";
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // For a position covered by a span, cellAt returns the spanning cell, whose row or
            // column differs from this one.
            if (cell.row() != row || cell.column() != column) {
                // Covered by a merged cell: an empty cell the row definition marks as merged.
                writeBlockFormat(QTextBlock(), depth);
                m_body += QByteArray(cellEnd) + "\n";
                continue;
            }
            // The iterators are collected first so the last item is known: it ends the cell with
            // cellEnd, and earlier blocks end with \par.
            QList<QTextFrame::iterator> items;
            for (auto it = cell.begin(); !it.atEnd(); ++it)
                items.append(it);
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QTextFrame::iterator& it = items[i];
                if (const auto* nested = qobject_cast<const QTextTable*>(it.currentFrame()))
                    writeTable(nested, depth + 1);
                else if (const QTextFrame* child = it.currentFrame())
                    writeFrame(child, depth);
                else
                    writeBlock(it.currentBlock(), depth, i + 1 == items.size() ? cellEnd : "\\par");
            }
        }
        if (depth == 1) {
            m_body += "\\pard\\intbl{" + definition + "\\row}\n";
        } else {
            // A nested row carries \itapN and its definition inside \*\nesttableprops before
            // \nestrow. The trailing \nonesttables paragraph is for readers that do not know
            // nested tables.
            m_body += "\\pard\\intbl" + word("itap", depth) + "{\\*\\nesttableprops" + definition +
                      "\\nestrow}{\\nonesttables\\par}\n";
        }
    }
}

// Fixed widths become twips, and percentages are taken of kPageWidth. Columns without a
// constraint, or with a width of zero or less, share what is left. Example: 100 px (1500), 50%
// (4680) and one free column give share max(360, 3180) = 3180 and edges 1500, 6180, 9360.
QList<int> RtfWriter::columnEdges(const QTextTable* table) const {
    const QList<QTextLength> constraints = table->format().columnWidthConstraints();
    QList<int> widths;
    int fixed = 0;
    int variable = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextLength length = constraints.value(column);
        int width = 0;
        if (length.type() == QTextLength::FixedLength)
            width = twips(length.rawValue());
        else if (length.type() == QTextLength::PercentageLength)
            width = int(kPageWidth * length.rawValue() / 100.0);
        if (width > 0)
            fixed += width;
        else
            ++variable;
        widths.append(width);
    }
    // Dividing only when some column is variable avoids dividing by zero.
    const int share = variable > 0 ? std::max(kMinColumnWidth, (kPageWidth - fixed) / variable) : 0;
    QList<int> edges;
    int edge = 0;
    for (const int width : widths) {
        edge += width > 0 ? width : share;
        edges.append(edge);
    }
    return edges;
}

QByteArray RtfWriter::rowDefinition(const QTextTable* table, int row) {
    const QTextTableFormat format = table->format();
    const QTextTableCellFormat first = table->cellAt(row, 0).format().toTableCellFormat();
    // Uses the first cell's left padding if it sets one, otherwise the table's cell padding, as
    // half of the space between cells.
    const double gap = first.hasProperty(QTextFormat::TableCellLeftPadding) ? first.leftPadding()
                                                                            : format.cellPadding();
    QByteArray out = "\\trowd" + word("trgaph", twips(gap)) + "\\trleft0";
    if (format.alignment() & Qt::AlignHCenter)
        out += "\\trqc";
    else if (format.alignment() & Qt::AlignRight)
        out += "\\trqr";
    QByteArray border;
    if (format.border() > 0) {
        const QByteArray line =
            "\\brdrs" + word("brdrw", std::clamp(twips(format.border()), 1, 255));
        border = "\\clbrdrt" + line + "\\clbrdrl" + line + "\\clbrdrb" + line + "\\clbrdrr" + line;
    }
    const QList<int> edges = columnEdges(table);
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        // A cell that starts in an earlier row continues a vertical merge; a cell that spans rows
        // starts one. The horizontal markers below follow the same rule for columns.
        if (cell.row() < row)
            out += "\\clvmrg";
        else if (cell.rowSpan() > 1)
            out += "\\clvmgf";
        if (cell.column() < column)
            out += "\\clmrg";
        else if (cell.columnSpan() > 1)
            out += "\\clmgf";
        out += border;
        const QBrush background = cell.format().background();
        if (background.style() != Qt::NoBrush)
            out += word("clcbpat", colorIndex(background.color()));
        // \cellx is the cell's right edge measured from the row's left, taken from the running
        // sums of columnEdges.
        out += word("cellx", edges[column]);
    }
    return out;
}

void RtfWriter::writeBlock(const QTextBlock& block, int depth, const char* end) {
    writeBlockFormat(block, depth);
    writeFragments(block);
    m_body += QByteArray(end) + "\n";
}

void RtfWriter::writeBlockFormat(const QTextBlock& block, int depth) {
    // \pard resets the paragraph properties, so nothing carries over from the previous block.
    m_body += "\\pard";
    if (depth > 0)
        m_body += "\\intbl" + word("itap", depth);
    // An invalid block, as written for covered cells, gets only the reset and the table markers.
    if (!block.isValid())
        return;
    const QTextBlockFormat format = block.blockFormat();
    const Qt::Alignment alignment = format.alignment();
    // The first matching flag wins, and left is the default.
    if (alignment & Qt::AlignHCenter)
        m_body += "\\qc";
    else if (alignment & Qt::AlignJustify)
        m_body += "\\qj";
    else if (alignment & Qt::AlignRight)
        m_body += "\\qr";
    else
        m_body += "\\ql";

    double left = format.leftMargin();
    int first = twips(format.textIndent());
    const QTextList* list = block.textList();
    if (list) {
        // The list's indent adds indent × indentWidth pixels, and \ilvl is indent - 1 clamped to
        // 0..8. Indent 2 with an indentWidth of 40 adds 80 px (1200 twips) and gives level 1.
        left += list->format().indent() * m_document.indentWidth();
        first = -kListHang;
        m_body += word("ls", listIndex(list) + 1) +
                  word("ilvl", std::clamp(list->format().indent() - 1, 0, 8));
    }
    m_body += word("li", twips(left)) + word("ri", twips(format.rightMargin())) +
              word("fi", first) + word("sb", twips(format.topMargin())) +
              word("sa", twips(format.bottomMargin()));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // With \slmult1, \sl counts 240ths of a line, so a percentage is multiplied by 2.4: 150%
        // gives 360. Below, a negative \sl means an exact height and a positive one a minimum.
        m_body += word("sl", int(std::lround(std::clamp(format.lineHeight(), 1.0, 1e4) * 2.4))) +
                  "\\slmult1";
        break;
    case QTextBlockFormat::FixedHeight:
        m_body += word("sl", -twips(format.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::MinimumHeight:
        m_body += word("sl", twips(format.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
    for (const QTextOption::Tab& tab : format.tabPositions()) {
        // Left tabs get no type word before \tx.
        if (tab.type == QTextOption::RightTab)
            m_body += "\\tqr";
        else if (tab.type == QTextOption::CenterTab)
            m_body += "\\tqc";
        else if (tab.type == QTextOption::DelimiterTab)
            m_body += "\\tqdec";
        m_body += word("tx", twips(tab.position));
    }
    if (format.layoutDirection() == Qt::RightToLeft)
        m_body += "\\rtlpar";
    if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        m_body += "\\pagebb";
    // The list text is written after all paragraph words, just before the block's runs.
    if (list)
        writeListText(block, list);
}

void RtfWriter::writeListText(const QTextBlock& block, const QTextList* list) {
    // What readers without list support show instead of the list marker.
    const QTextListFormat::Style style = list->format().style();
    const QString marker =
        isBullet(style) ? QString(bulletCharacter(style)) : list->itemText(block);
    m_body += "{\\listtext" + word("f", 0) + " " + escaped(marker) + "\\tab}";
}

void RtfWriter::writeFragments(const QTextBlock& block) {
    // Runs with the same link target share one HYPERLINK field.
    QString link;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        const QString href = format.isAnchor() ? format.anchorHref() : QString();
        if (href != link) {
            if (!link.isEmpty())
                m_body += "}}";
            link = href;
            if (!link.isEmpty()) {
                QString target = link;
                // The target sits inside quotes in the field instruction, so a quote inside it is
                // percent-encoded.
                target.replace(u'"', QLatin1String("%22"));
                // A target starting with '#' becomes the \l bookmark switch with the '#' dropped;
                // the doubled backslash writes one literal backslash into the instruction.
                const QByteArray argument = target.startsWith(u'#')
                                                ? "\\\\l \"" + escaped(target.mid(1)) + "\""
                                                : "\"" + escaped(target) + "\"";
                m_body += "{\\field{\\*\\fldinst HYPERLINK " + argument + "}{\\fldrslt ";
            }
        }
        if (format.isImageFormat()) {
            // An image fragment of length n holds n object replacement characters, and the picture
            // is written once for each.
            for (qsizetype i = 0; i < fragment.length(); ++i)
                writePicture(format.toImageFormat());
            continue;
        }
        // Each run is its own group so its formatting ends with it. The space ends the last
        // control word before the text.
        m_body += "{";
        writeCharFormat(format);
        m_body += " ";
        m_body += escaped(fragment.text());
        m_body += "}";
    }
    if (!link.isEmpty())
        m_body += "}}";
}

void RtfWriter::writeCharFormat(const QTextCharFormat& format) {
    m_body += word("f", fontIndex(format));
    // The size comes from the format, then the document's default font, then 12. For example, 10.5
    // pt becomes \fs21.
    double points = format.fontPointSize();
    if (points <= 0)
        points = m_document.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    // \fs counts half-points, up to Word's largest size.
    m_body += word("fs", int(std::lround(std::clamp(points, 0.5, 1638.0) * 2)));
    if (format.fontWeight() >= QFont::DemiBold)
        m_body += "\\b";
    if (format.fontItalic())
        m_body += "\\i";
    QTextCharFormat::UnderlineStyle underline = format.underlineStyle();
    // fontUnderline set without a style is written as a single underline.
    if (underline == QTextCharFormat::NoUnderline && format.fontUnderline())
        underline = QTextCharFormat::SingleUnderline;
    if (const char* name = underlineWord(underline))
        m_body += name;
    if (format.fontStrikeOut())
        m_body += "\\strike";
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        m_body += "\\super";
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        m_body += "\\sub";
    if (format.fontCapitalization() == QFont::AllUppercase)
        m_body += "\\caps";
    else if (format.fontCapitalization() == QFont::SmallCaps)
        m_body += "\\scaps";
    // A colour is written only if the brush is set explicitly, so inherited colours are left to
    // the reader.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush)
        m_body += word("cf", colorIndex(format.foreground().color()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        format.background().style() != Qt::NoBrush)
        m_body += word("highlight", colorIndex(format.background().color()));
}

void RtfWriter::writePicture(const QTextImageFormat& format) {
    // A picture as read goes back as it came, whether or not this program can draw it.
    if (const QByteArray original = RtfOriginalPictures::find(m_document, format.name());
        !original.isEmpty()) {
        m_body += original;
        return;
    }
    const QImage image = resourceImage(m_document, format.name());
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return;
    // \picw and \pich are the image's pixel size. The goal sizes use the format's size when it is
    // set.
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();
    m_body += "{\\pict\\pngblip" + word("picw", image.width()) + word("pich", image.height()) +
              word("picwgoal", twips(width)) + word("pichgoal", twips(height)) + "\n";
    const QByteArray hex = png.toHex();
    // The hex is split into lines of 128 characters.
    for (qsizetype i = 0; i < hex.size(); i += 2 * kHexPerLine)
        m_body += hex.mid(i, 2 * kHexPerLine) + "\n";
    m_body += "}";
}

QByteArray RtfWriter::escaped(const QString& text) {
    QByteArray out;
    // Most characters become one byte, so the text length is a good first size.
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        switch (code) {
        case u'\\':
        case u'{':
        case u'}':
            out += '\\';
            out += char(code);
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case QChar::LineSeparator:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        default:
            break;
        }
        // Other control characters are dropped.
        if (code < 0x20)
            continue;
        if (code < 0x80) {
            out += char(code);
            continue;
        }
        // \u takes a signed 16-bit number; Latin-1 letters keep a readable fallback.
        out += "\\u" + number(code > 0x7FFF ? int(code) - 0x10000 : int(code));
        if (code <= 0xFF)
            out += "\\'" + QByteArray::number(code, 16);
        else
            out += '?';
    }
    return out;
}

int RtfWriter::fontIndex(const QTextCharFormat& format) {
    // Fonts are matched on the first family name only. No family means the default font 0.
    const QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty())
        return 0;
    const auto found = std::find_if(m_fonts.cbegin(), m_fonts.cend(),
                                    [&](const Font& font) { return font.family == family; });
    if (found != m_fonts.cend())
        return int(found - m_fonts.cbegin());
    // An unset hint reads as QFont::Helvetica, which would make every font sans-serif.
    const QFont::StyleHint hint =
        format.hasProperty(QTextFormat::FontStyleHint) ? format.fontStyleHint() : QFont::AnyStyle;
    m_fonts.append({family, hint});
    return int(m_fonts.size()) - 1;
}

int RtfWriter::colorIndex(const QColor& color) {
    // Colours are compared by rgb(), so alpha is ignored, and the returned index counts from 1.
    const QRgb rgb = color.rgb();
    const auto found = std::find_if(m_colors.cbegin(), m_colors.cend(),
                                    [&](const QColor& known) { return known.rgb() == rgb; });
    if (found != m_colors.cend())
        return int(found - m_colors.cbegin()) + 1;
    m_colors.append(QColor::fromRgb(rgb));
    return int(m_colors.size());
}

int RtfWriter::listIndex(const QTextList* list) {
    // Returns a 0-based index. Callers add 1 to get the \ls number that listTables assigns.
    const qsizetype index = m_lists.indexOf(list);
    if (index >= 0)
        return int(index);
    m_lists.append(list);
    return int(m_lists.size()) - 1;
}
