#include "rtfreader.h"

#include "rtftoken.h"
#include "rtftokenizer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

using Destination = RtfGroupState::Destination;

enum class Keyword {
    Unknown,
    Unicode,
    UnicodeSkip,
    CodePage,
    AnsiCodePage,
    DefaultFont,
    DefaultTab,

    // Destinations; the value of SkipDestination and KnownDestination is unused.
    SkipDestination,
    KnownDestination,
    FontTable,
    ColorTable,
    Picture,
    Object,
    Result,
    FieldInstruction,
    ListText,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    ListOverride,
    Pn,
    PnTextBefore,
    PnTextAfter,

    Font,
    FontFamily,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,

    Plain,
    FontSize,
    Bold,
    Italic,
    Strike,
    Underline,
    UnderlineNone,
    Hidden,
    Capitalization,
    VerticalAlignment,
    Foreground,
    Background,

    Pard,
    Alignment,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabStop,
    TabType,
    InTable,
    TableDepth,
    ListOverrideNumber,
    ListLevelNumber,
    PageBreakBefore,
    RightToLeft,
    LeftToRight,
    PnBullet,
    PnBody,
    PnContinue,
    PnLevel,
    PnStyle,

    ListId,
    LevelNumberFormat,

    Paragraph,
    Page,
    Character,
    Cell,
    Row,

    RowDefaults,
    CellRight,
    RowGap,
    RowLeft,
    RowAlignment,
    CellBackground,
    CellVerticalMerge,
    CellHorizontalMerge,
    TableBorder,
    ParagraphBorder,
    BorderStyle,
    BorderWidth,

    PictureKind,
    PictureWidth,
    PictureHeight,
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
};

struct KeywordInfo {
    Keyword keyword = Keyword::Unknown;
    int value = 0;
};

const std::unordered_map<std::string_view, KeywordInfo>& keywords() {
    using K = Keyword;
    static const std::unordered_map<std::string_view, KeywordInfo> table{
        {"u", {K::Unicode}},
        {"uc", {K::UnicodeSkip}},
        {"ansi", {K::CodePage, 1252}},
        {"mac", {K::CodePage, 10000}},
        {"pc", {K::CodePage, 437}},
        {"pca", {K::CodePage, 850}},
        {"ansicpg", {K::AnsiCodePage}},
        {"deff", {K::DefaultFont}},
        {"deftab", {K::DefaultTab}},

        // Destinations that hold no document text, also where a file leaves out the \*.
        {"annotation", {K::SkipDestination}},
        {"atnauthor", {K::SkipDestination}},
        {"atnid", {K::SkipDestination}},
        {"author", {K::SkipDestination}},
        {"bkmkend", {K::SkipDestination}},
        {"bkmkstart", {K::SkipDestination}},
        {"buptim", {K::SkipDestination}},
        {"colorschememapping", {K::SkipDestination}},
        {"comment", {K::SkipDestination}},
        {"creatim", {K::SkipDestination}},
        {"datastore", {K::SkipDestination}},
        {"do", {K::SkipDestination}},
        {"doccomm", {K::SkipDestination}},
        {"docvar", {K::SkipDestination}},
        {"fldtype", {K::SkipDestination}},
        {"footer", {K::SkipDestination}},
        {"footerf", {K::SkipDestination}},
        {"footerl", {K::SkipDestination}},
        {"footerr", {K::SkipDestination}},
        {"footnote", {K::SkipDestination}},
        {"generator", {K::SkipDestination}},
        {"header", {K::SkipDestination}},
        {"headerf", {K::SkipDestination}},
        {"headerl", {K::SkipDestination}},
        {"headerr", {K::SkipDestination}},
        {"info", {K::SkipDestination}},
        {"keywords", {K::SkipDestination}},
        {"latentstyles", {K::SkipDestination}},
        {"levelnumbers", {K::SkipDestination}},
        {"lfolevel", {K::SkipDestination}},
        {"listname", {K::SkipDestination}},
        {"listpicture", {K::SkipDestination}},
        {"mmathPr", {K::SkipDestination}},
        {"nonesttables", {K::SkipDestination}},
        {"nonshppict", {K::SkipDestination}},
        {"objclass", {K::SkipDestination}},
        {"objdata", {K::SkipDestination}},
        {"objname", {K::SkipDestination}},
        {"operator", {K::SkipDestination}},
        {"pgdsctbl", {K::SkipDestination}},
        {"printim", {K::SkipDestination}},
        {"private", {K::SkipDestination}},
        {"revtbl", {K::SkipDestination}},
        {"revtim", {K::SkipDestination}},
        {"rsidtbl", {K::SkipDestination}},
        {"rxe", {K::SkipDestination}},
        {"shpinst", {K::SkipDestination}},
        {"stylesheet", {K::SkipDestination}},
        {"subject", {K::SkipDestination}},
        {"tc", {K::SkipDestination}},
        {"template", {K::SkipDestination}},
        {"themedata", {K::SkipDestination}},
        {"title", {K::SkipDestination}},
        {"txe", {K::SkipDestination}},
        {"userprops", {K::SkipDestination}},
        {"xe", {K::SkipDestination}},
        {"xmlnstbl", {K::SkipDestination}},
        // Destinations whose content is ordinary document text.
        {"field", {K::KnownDestination}},
        {"fldrslt", {K::KnownDestination}},
        {"nesttableprops", {K::KnownDestination}},
        {"shp", {K::KnownDestination}},
        {"shppict", {K::KnownDestination}},
        {"shprslt", {K::KnownDestination}},
        {"ud", {K::KnownDestination}},
        {"upr", {K::KnownDestination}},
        {"fonttbl", {K::FontTable}},
        {"colortbl", {K::ColorTable}},
        {"pict", {K::Picture}},
        {"object", {K::Object}},
        {"result", {K::Result}},
        {"fldinst", {K::FieldInstruction}},
        {"pntext", {K::ListText}},
        {"listtext", {K::ListText}},
        {"listtable", {K::ListTable}},
        {"list", {K::List}},
        {"listlevel", {K::ListLevel}},
        {"leveltext", {K::LevelText}},
        {"listoverridetable", {K::ListOverrideTable}},
        {"listoverride", {K::ListOverride}},
        {"pn", {K::Pn}},
        {"pntxtb", {K::PnTextBefore}},
        {"pntxta", {K::PnTextAfter}},

        {"f", {K::Font}},
        {"fnil", {K::FontFamily, QFont::AnyStyle}},
        {"froman", {K::FontFamily, QFont::Serif}},
        {"fswiss", {K::FontFamily, QFont::SansSerif}},
        {"fmodern", {K::FontFamily, QFont::TypeWriter}},
        {"fscript", {K::FontFamily, QFont::Cursive}},
        {"fdecor", {K::FontFamily, QFont::Decorative}},
        {"ftech", {K::FontFamily, QFont::AnyStyle}},
        {"fbidi", {K::FontFamily, QFont::AnyStyle}},
        {"fcharset", {K::FontCharset}},
        {"cpg", {K::FontCodePage}},
        {"red", {K::Red}},
        {"green", {K::Green}},
        {"blue", {K::Blue}},

        {"plain", {K::Plain}},
        {"fs", {K::FontSize}},
        {"b", {K::Bold}},
        {"i", {K::Italic}},
        {"strike", {K::Strike}},
        {"striked", {K::Strike}},
        {"ul", {K::Underline, QTextCharFormat::SingleUnderline}},
        {"uldb", {K::Underline, QTextCharFormat::SingleUnderline}},
        {"ulth", {K::Underline, QTextCharFormat::SingleUnderline}},
        {"ulw", {K::Underline, QTextCharFormat::SingleUnderline}},
        {"uld", {K::Underline, QTextCharFormat::DotLine}},
        {"ulthd", {K::Underline, QTextCharFormat::DotLine}},
        {"uldash", {K::Underline, QTextCharFormat::DashUnderline}},
        {"ulthdash", {K::Underline, QTextCharFormat::DashUnderline}},
        {"ulldash", {K::Underline, QTextCharFormat::DashUnderline}},
        {"uldashd", {K::Underline, QTextCharFormat::DashDotLine}},
        {"ulthdashd", {K::Underline, QTextCharFormat::DashDotLine}},
        {"uldashdd", {K::Underline, QTextCharFormat::DashDotDotLine}},
        {"ulthdashdd", {K::Underline, QTextCharFormat::DashDotDotLine}},
        {"ulwave", {K::Underline, QTextCharFormat::WaveUnderline}},
        {"ulhwave", {K::Underline, QTextCharFormat::WaveUnderline}},
        {"uldbwave", {K::Underline, QTextCharFormat::WaveUnderline}},
        {"ulnone", {K::UnderlineNone}},
        {"v", {K::Hidden}},
        {"caps", {K::Capitalization, QFont::AllUppercase}},
        {"scaps", {K::Capitalization, QFont::SmallCaps}},
        {"sub", {K::VerticalAlignment, QTextCharFormat::AlignSubScript}},
        {"super", {K::VerticalAlignment, QTextCharFormat::AlignSuperScript}},
        {"nosupersub", {K::VerticalAlignment, QTextCharFormat::AlignNormal}},
        {"cf", {K::Foreground}},
        {"cb", {K::Background}},
        {"highlight", {K::Background}},
        {"chcbpat", {K::Background}},

        {"pard", {K::Pard}},
        {"ql", {K::Alignment, Qt::AlignLeft}},
        {"qc", {K::Alignment, Qt::AlignHCenter}},
        {"qr", {K::Alignment, Qt::AlignRight}},
        {"qj", {K::Alignment, Qt::AlignJustify}},
        {"qd", {K::Alignment, Qt::AlignJustify}},
        {"li", {K::LeftIndent}},
        {"lin", {K::LeftIndent}},
        {"ri", {K::RightIndent}},
        {"rin", {K::RightIndent}},
        {"fi", {K::FirstIndent}},
        {"sb", {K::SpaceBefore}},
        {"sa", {K::SpaceAfter}},
        {"sl", {K::LineSpacing}},
        {"slmult", {K::LineMultiple}},
        {"tx", {K::TabStop}},
        {"tqr", {K::TabType, QTextOption::RightTab}},
        {"tqc", {K::TabType, QTextOption::CenterTab}},
        {"tqdec", {K::TabType, QTextOption::DelimiterTab}},
        {"intbl", {K::InTable}},
        {"itap", {K::TableDepth}},
        {"ls", {K::ListOverrideNumber}},
        {"ilvl", {K::ListLevelNumber}},
        {"pagebb", {K::PageBreakBefore}},
        {"rtlpar", {K::RightToLeft}},
        {"ltrpar", {K::LeftToRight}},
        {"pnlvlblt", {K::PnBullet}},
        {"pnlvlbody", {K::PnBody}},
        {"pnlvlcont", {K::PnContinue}},
        {"pnlvl", {K::PnLevel}},
        {"pndec", {K::PnStyle, QTextListFormat::ListDecimal}},
        {"pnord", {K::PnStyle, QTextListFormat::ListDecimal}},
        {"pncard", {K::PnStyle, QTextListFormat::ListDecimal}},
        {"pnordt", {K::PnStyle, QTextListFormat::ListDecimal}},
        {"pnucltr", {K::PnStyle, QTextListFormat::ListUpperAlpha}},
        {"pnlcltr", {K::PnStyle, QTextListFormat::ListLowerAlpha}},
        {"pnucrm", {K::PnStyle, QTextListFormat::ListUpperRoman}},
        {"pnlcrm", {K::PnStyle, QTextListFormat::ListLowerRoman}},

        {"listid", {K::ListId}},
        {"levelnfc", {K::LevelNumberFormat}},
        {"levelnfcn", {K::LevelNumberFormat}},

        {"par", {K::Paragraph}},
        {"sect", {K::Paragraph}},
        {"column", {K::Paragraph}},
        {"page", {K::Page}},
        {"tab", {K::Character, '\t'}},
        {"line", {K::Character, QChar::LineSeparator}},
        {"emdash", {K::Character, 0x2014}},
        {"endash", {K::Character, 0x2013}},
        {"bullet", {K::Character, 0x2022}},
        {"lquote", {K::Character, 0x2018}},
        {"rquote", {K::Character, 0x2019}},
        {"ldblquote", {K::Character, 0x201C}},
        {"rdblquote", {K::Character, 0x201D}},
        {"emspace", {K::Character, 0x2003}},
        {"enspace", {K::Character, 0x2002}},
        {"qmspace", {K::Character, 0x2005}},
        {"zwbo", {K::Character, 0x200B}},
        {"zwj", {K::Character, 0x200D}},
        {"zwnj", {K::Character, 0x200C}},
        {"ltrmark", {K::Character, 0x200E}},
        {"rtlmark", {K::Character, 0x200F}},
        {"cell", {K::Cell}},
        {"nestcell", {K::Cell}},
        {"row", {K::Row}},
        {"nestrow", {K::Row}},

        {"trowd", {K::RowDefaults}},
        {"cellx", {K::CellRight}},
        {"trgaph", {K::RowGap}},
        {"trleft", {K::RowLeft}},
        {"trql", {K::RowAlignment, Qt::AlignLeft}},
        {"trqc", {K::RowAlignment, Qt::AlignHCenter}},
        {"trqr", {K::RowAlignment, Qt::AlignRight}},
        {"clcbpat", {K::CellBackground}},
        {"clvmgf", {K::CellVerticalMerge, 0}},
        {"clvmrg", {K::CellVerticalMerge, 1}},
        {"clmgf", {K::CellHorizontalMerge, 0}},
        {"clmrg", {K::CellHorizontalMerge, 1}},
        {"clbrdrt", {K::TableBorder}},
        {"clbrdrl", {K::TableBorder}},
        {"clbrdrb", {K::TableBorder}},
        {"clbrdrr", {K::TableBorder}},
        {"trbrdrt", {K::TableBorder}},
        {"trbrdrl", {K::TableBorder}},
        {"trbrdrb", {K::TableBorder}},
        {"trbrdrr", {K::TableBorder}},
        {"trbrdrh", {K::TableBorder}},
        {"trbrdrv", {K::TableBorder}},
        {"brdrt", {K::ParagraphBorder}},
        {"brdrl", {K::ParagraphBorder}},
        {"brdrb", {K::ParagraphBorder}},
        {"brdrr", {K::ParagraphBorder}},
        {"brdrbtw", {K::ParagraphBorder}},
        {"brdrbar", {K::ParagraphBorder}},
        {"box", {K::ParagraphBorder}},
        {"brdrs", {K::BorderStyle, 1}},
        {"brdrth", {K::BorderStyle, 1}},
        {"brdrdb", {K::BorderStyle, 1}},
        {"brdrsh", {K::BorderStyle, 1}},
        {"brdrdot", {K::BorderStyle, 1}},
        {"brdrdash", {K::BorderStyle, 1}},
        {"brdrhair", {K::BorderStyle, 1}},
        {"brdrtriple", {K::BorderStyle, 1}},
        {"brdrnone", {K::BorderStyle, 0}},
        {"brdrnil", {K::BorderStyle, 0}},
        {"brdrtbl", {K::BorderStyle, 0}},
        {"brdrw", {K::BorderWidth}},

        {"pngblip", {K::PictureKind, int(RtfPicture::Kind::Png)}},
        {"jpegblip", {K::PictureKind, int(RtfPicture::Kind::Jpeg)}},
        {"emfblip", {K::PictureKind, int(RtfPicture::Kind::Metafile)}},
        {"wmetafile", {K::PictureKind, int(RtfPicture::Kind::Metafile)}},
        {"pmmetafile", {K::PictureKind, int(RtfPicture::Kind::Metafile)}},
        {"macpict", {K::PictureKind, int(RtfPicture::Kind::Metafile)}},
        {"dibitmap", {K::PictureKind, int(RtfPicture::Kind::Bitmap)}},
        {"wbitmap", {K::PictureKind, int(RtfPicture::Kind::Bitmap)}},
        {"picw", {K::PictureWidth}},
        {"pich", {K::PictureHeight}},
        {"picwgoal", {K::PictureGoalWidth}},
        {"pichgoal", {K::PictureGoalHeight}},
        {"picscalex", {K::PictureScaleX}},
        {"picscaley", {K::PictureScaleY}},
    };
    return table;
}

KeywordInfo lookup(QByteArrayView name) {
    const auto& table = keywords();
    const auto found = table.find(std::string_view(name.data(), size_t(name.size())));
    return found == table.end() ? KeywordInfo{} : found->second;
}

bool isDestination(Keyword keyword) {
    return keyword >= Keyword::SkipDestination && keyword <= Keyword::PnTextAfter;
}

// What stays possible in groups nested too deep to keep their state.
bool producesContent(Keyword keyword) {
    switch (keyword) {
    case Keyword::Paragraph:
    case Keyword::Page:
    case Keyword::Character:
    case Keyword::Cell:
    case Keyword::Row:
        return true;
    default:
        return false;
    }
}

constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680;
constexpr int kMaxTabs = 64;
constexpr int kDefaultTab = 720;
// Decoded pictures beyond this total are shown as placeholders.
constexpr qsizetype kMaxPictureBytes = 256 * 1024 * 1024;
constexpr int kSmallPlaceholder = 16;
// Adding an item to a QTextList touches every item already in it. Longer lists go on in a new
// QTextList, where numbers start again: the price of reading them in linear time.
constexpr int kMaxListItems = 1000;

double pixels(int twips) {
    return std::clamp(twips, -kMaxTwips, kMaxTwips) / kTwipsPerPixel;
}

bool toggle(const RtfToken& token) {
    return !token.hasParam || token.param != 0;
}

bool looksLikeRtf(const QByteArray& data) {
    QByteArrayView view(data);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    while (!view.isEmpty() && (view.front() == ' ' || view.front() == '\t' ||
                               view.front() == '\r' || view.front() == '\n'))
        view = view.sliced(1);
    return view.startsWith("{\\rtf");
}

// Characters that QTextDocument gives a meaning of its own, or that make no sense as text.
QString cleanText(const QString& text) {
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            clean.append(c);
            clean.append(text[++i]);
        } else if (c.isSurrogate()) {
            clean.append(QChar::ReplacementCharacter);
        } else if (c == QChar::ParagraphSeparator) {
            clean.append(QChar::LineSeparator);
        } else if ((c.unicode() >= 0x20 || c == u'\t') && c != QChar::ObjectReplacementCharacter &&
                   c.unicode() != 0xFDD0 && c.unicode() != 0xFDD1) {
            clean.append(c);
        }
    }
    return clean;
}

// The target of a HYPERLINK field: its first argument, with the \l bookmark as fragment.
QString hyperlinkTarget(const QString& instruction) {
    const QString text = instruction.trimmed();
    if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QStringList arguments;
    for (qsizetype i = 9; i < text.size();) {
        if (text[i].isSpace()) {
            ++i;
        } else if (text[i] == u'"') {
            qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0)
                end = text.size();
            arguments.append(text.mid(i + 1, end - i - 1));
            i = end + 1;
        } else {
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            arguments.append(text.mid(i, end - i));
            i = end;
        }
    }
    QString target;
    QString fragment;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("\\l") && i + 1 < arguments.size())
            fragment = arguments[++i];
        else if (argument == QLatin1String("\\o") || argument == QLatin1String("\\t"))
            ++i;
        else if (!argument.startsWith(u'\\') && target.isEmpty())
            target = argument;
    }
    if (!fragment.isEmpty())
        target += u'#' + fragment;
    return target;
}

} // namespace

bool RtfReader::read(const QByteArray& rtf, QTextDocument* document, QString* error) {
    Q_ASSERT(document);
    if (!looksLikeRtf(rtf)) {
        if (error)
            *error =
                QCoreApplication::translate("RtfReader", "The file is not in Rich Text Format.");
        return false;
    }
    // Undo records of every insertion would only cost memory.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    // One edit block for the whole file: outside one, each insertion lays out its paragraph
    // again to place the cursor, which is quadratic in the length of a paragraph.
    QTextCursor edit(document);
    edit.beginEditBlock();
    RtfReader reader(document);
    reader.parse(rtf);
    edit.endEditBlock();
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return true;
}

RtfReader::RtfReader(QTextDocument* document)
    : m_document(document), m_cursor(document), m_stack{RtfGroupState{}} {
    // A document keeps its text option through clear(); RTF's tab stops default to half an inch.
    setDefaultTab(kDefaultTab);
}

void RtfReader::setDefaultTab(int twips) {
    QTextOption option = m_document->defaultTextOption();
    option.setTabStopDistance(pixels(twips));
    m_document->setDefaultTextOption(option);
}

void RtfReader::parse(QByteArrayView rtf) {
    RtfTokenizer tokenizer(rtf);
    RtfToken token;
    do {
        token = tokenizer.next();
    } while (token.type != RtfToken::Type::End && token.type != RtfToken::Type::GroupStart);
    if (token.type == RtfToken::Type::End)
        return;
    openGroup();
    while (handle(tokenizer.next())) {
    }
    // A truncated file ends with groups open: closing them finishes what they hold, such as
    // a picture.
    flush();
    m_overflow = 0;
    while (closeGroup()) {
    }
    if (m_paragraphOpen)
        applyBlockFormat();
    m_tables.setDepth(0, m_cursor);
}

bool RtfReader::handle(const RtfToken& token) {
    switch (token.type) {
    case RtfToken::Type::End:
        return false;
    case RtfToken::Type::GroupStart:
        flush();
        m_skip = 0;
        openGroup();
        return true;
    case RtfToken::Type::GroupEnd:
        flush();
        m_skip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return true;
        }
        return closeGroup();
    case RtfToken::Type::ControlWord:
        controlWord(token);
        return true;
    case RtfToken::Type::ControlSymbol:
        controlSymbol(char(token.param));
        return true;
    case RtfToken::Type::HexByte:
        if (m_skip > 0) {
            --m_skip;
        } else if (collectsText()) {
            const char byte = char(token.param);
            appendBytes(QByteArrayView(&byte, 1));
        }
        return true;
    case RtfToken::Type::Text:
        text(token.data);
        return true;
    case RtfToken::Type::Binary:
        if (m_skip > 0)
            --m_skip;
        else if (state().destination == Destination::Picture)
            m_picture.appendBinary(token.data);
        return true;
    }
    return false;
}

void RtfReader::openGroup() {
    if (m_stack.size() > kMaxGroupDepth) {
        ++m_overflow;
        return;
    }
    RtfGroupState inner = state();
    inner.ownsDestination = false;
    inner.starred = false;
    m_stack.append(std::move(inner));
}

bool RtfReader::closeGroup() {
    // The bottom entry is the state outside the outermost group.
    if (m_stack.size() < 2)
        return false;
    const RtfGroupState closed = m_stack.takeLast();
    // A font entry written as a group may leave out its semicolon.
    if (closed.destination == Destination::FontTable && !m_fontName.trimmed().isEmpty())
        commitFont();
    if (closed.ownsDestination)
        finishDestination(closed);
    return m_stack.size() > 1;
}

void RtfReader::finishDestination(const RtfGroupState& closed) {
    RtfGroupState& outer = state();
    switch (closed.destination) {
    case Destination::ColorTable:
        if (m_colorSet)
            commitColor();
        break;
    case Destination::Picture:
        if (outer.destination == Destination::Body)
            insertPicture();
        break;
    case Destination::FieldInstruction:
        if (const QString target = hyperlinkTarget(m_collected); !target.isEmpty())
            outer.href = target;
        break;
    case Destination::LevelText:
        m_listTable.setLevelText(m_collected);
        break;
    case Destination::PnTextBefore:
        outer.pnPrefix = m_collected;
        break;
    case Destination::PnTextAfter:
        outer.pnSuffix = m_collected;
        break;
    case Destination::Pn:
        outer.pnStyle = closed.pnStyle;
        outer.pnLevel = closed.pnLevel;
        outer.pnPrefix = closed.pnPrefix;
        outer.pnSuffix = closed.pnSuffix;
        // The text before a bullet is the bullet itself.
        if (outer.pnStyle == QTextListFormat::ListDisc && !outer.pnPrefix.isEmpty()) {
            outer.pnStyle = RtfListTable::bulletStyle(outer.pnPrefix.front());
            outer.pnPrefix = QString();
        }
        break;
    default:
        break;
    }
}

void RtfReader::setDestination(Destination destination) {
    RtfGroupState& s = state();
    s.destination = destination;
    s.ownsDestination = true;
    // Skipped groups inside a collected one, such as Word's \datafield in a \fldinst, leave
    // the collected text alone.
    switch (destination) {
    case Destination::FieldInstruction:
    case Destination::LevelText:
    case Destination::PnTextBefore:
    case Destination::PnTextAfter:
        m_collected.clear();
        break;
    case Destination::ListText:
        m_listText.clear();
        break;
    default:
        break;
    }
}

bool RtfReader::collectsText() const {
    switch (state().destination) {
    case Destination::Body:
    case Destination::ListText:
    case Destination::FontTable:
    case Destination::FieldInstruction:
    case Destination::LevelText:
    case Destination::PnTextBefore:
    case Destination::PnTextAfter:
        return true;
    default:
        return false;
    }
}

void RtfReader::controlWord(const RtfToken& token) {
    // Any control word can be the fallback of a \u.
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const KeywordInfo info = lookup(token.data);
    if (info.keyword == Keyword::Unicode) {
        if (token.hasParam)
            unicode(token.param);
        return;
    }
    flush();
    RtfGroupState& s = state();
    if (s.destination == Destination::Skip)
        return;
    if (m_overflow > 0 && !producesContent(info.keyword))
        return;
    if (s.starred) {
        s.starred = false;
        if (!isDestination(info.keyword)) {
            setDestination(Destination::Skip);
            return;
        }
    }

    const int param = token.param;
    const Destination destination = s.destination;
    const bool body = destination == Destination::Body;
    switch (info.keyword) {
    case Keyword::Unknown:
    case Keyword::Unicode:
    case Keyword::KnownDestination:
        break;
    case Keyword::UnicodeSkip:
        s.unicodeSkip = std::clamp(param, 0, 8);
        break;
    case Keyword::CodePage:
        m_documentCodePage = info.value;
        break;
    case Keyword::AnsiCodePage:
        if (param > 0)
            m_documentCodePage = param;
        break;
    case Keyword::DefaultFont:
        m_defaultFont = param;
        break;
    case Keyword::DefaultTab:
        if (param > 0)
            setDefaultTab(param);
        break;

    case Keyword::SkipDestination:
        setDestination(Destination::Skip);
        break;
    case Keyword::FontTable:
        setDestination(Destination::FontTable);
        m_fontEntry = {};
        m_fontName.clear();
        break;
    case Keyword::ColorTable:
        setDestination(Destination::ColorTable);
        break;
    case Keyword::Picture:
        setDestination(Destination::Picture);
        m_picture = RtfPicture();
        break;
    case Keyword::Object:
        setDestination(Destination::Object);
        break;
    case Keyword::Result:
        if (destination == Destination::Object)
            setDestination(Destination::Body);
        break;
    case Keyword::FieldInstruction:
        setDestination(Destination::FieldInstruction);
        break;
    case Keyword::ListText:
        setDestination(Destination::ListText);
        break;
    case Keyword::ListTable:
        setDestination(Destination::ListTable);
        break;
    case Keyword::List:
        if (destination == Destination::ListTable) {
            setDestination(Destination::List);
            m_listTable.beginList();
        }
        break;
    case Keyword::ListLevel:
        if (destination == Destination::List) {
            setDestination(Destination::ListLevel);
            m_listTable.beginLevel();
        }
        break;
    case Keyword::LevelText:
        if (destination == Destination::ListLevel)
            setDestination(Destination::LevelText);
        break;
    case Keyword::ListOverrideTable:
        setDestination(Destination::ListOverrideTable);
        break;
    case Keyword::ListOverride:
        if (destination == Destination::ListOverrideTable) {
            setDestination(Destination::ListOverride);
            m_listTable.beginOverride();
        }
        break;
    case Keyword::Pn:
        setDestination(Destination::Pn);
        s.pnStyle = QTextListFormat::ListStyleUndefined;
        s.pnLevel = 1;
        s.pnPrefix = s.pnSuffix = QString();
        break;
    case Keyword::PnTextBefore:
        if (destination == Destination::Pn)
            setDestination(Destination::PnTextBefore);
        break;
    case Keyword::PnTextAfter:
        if (destination == Destination::Pn)
            setDestination(Destination::PnTextAfter);
        break;

    case Keyword::Font:
        if (destination == Destination::FontTable)
            m_fontEntry.number = param;
        else
            s.font = param;
        break;
    case Keyword::FontFamily:
        m_fontEntry.hint = QFont::StyleHint(info.value);
        break;
    case Keyword::FontCharset:
        m_fontEntry.charsetCodePage = RtfDecoder::codePageForCharset(param);
        break;
    case Keyword::FontCodePage:
        m_fontEntry.explicitCodePage = std::max(param, 0);
        break;
    case Keyword::Red:
        m_red = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;
    case Keyword::Green:
        m_green = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;
    case Keyword::Blue:
        m_blue = std::clamp(param, 0, 255);
        m_colorSet = true;
        break;

    case Keyword::Plain:
        s.resetCharacter();
        break;
    case Keyword::FontSize:
        s.halfPoints = token.hasParam ? param : RtfGroupState::kDefaultHalfPoints;
        break;
    case Keyword::Bold:
        s.bold = toggle(token);
        break;
    case Keyword::Italic:
        s.italic = toggle(token);
        break;
    case Keyword::Strike:
        s.strike = toggle(token);
        break;
    case Keyword::Underline:
        s.underline = toggle(token) ? QTextCharFormat::UnderlineStyle(info.value)
                                    : QTextCharFormat::NoUnderline;
        break;
    case Keyword::UnderlineNone:
        s.underline = QTextCharFormat::NoUnderline;
        break;
    case Keyword::Hidden:
        s.hidden = toggle(token);
        break;
    case Keyword::Capitalization:
        s.capitalization = toggle(token) ? QFont::Capitalization(info.value) : QFont::MixedCase;
        break;
    case Keyword::VerticalAlignment:
        s.verticalAlignment = QTextCharFormat::VerticalAlignment(info.value);
        break;
    case Keyword::Foreground:
        s.foreground = param;
        break;
    case Keyword::Background:
        s.background = param;
        break;

    case Keyword::Pard:
        s.resetParagraph();
        break;
    case Keyword::Alignment:
        s.alignment = Qt::Alignment(info.value);
        break;
    case Keyword::LeftIndent:
        s.leftIndent = param;
        break;
    case Keyword::RightIndent:
        s.rightIndent = param;
        break;
    case Keyword::FirstIndent:
        s.firstIndent = param;
        break;
    case Keyword::SpaceBefore:
        s.spaceBefore = param;
        break;
    case Keyword::SpaceAfter:
        s.spaceAfter = param;
        break;
    case Keyword::LineSpacing:
        s.lineSpacing = param;
        break;
    case Keyword::LineMultiple:
        s.lineMultiple = toggle(token);
        break;
    case Keyword::TabStop:
        if (s.tabs.size() < kMaxTabs) {
            const QChar delimiter = s.tabType == QTextOption::DelimiterTab ? u'.' : QChar();
            s.tabs.append(QTextOption::Tab(pixels(param), s.tabType, delimiter));
        }
        s.tabType = QTextOption::LeftTab;
        break;
    case Keyword::TabType:
        s.tabType = QTextOption::TabType(info.value);
        break;
    case Keyword::InTable:
        s.inTable = true;
        break;
    case Keyword::TableDepth:
        s.tableDepth = std::clamp(param, 0, RtfTableBuilder::kMaxDepth);
        break;
    case Keyword::ListOverrideNumber:
        if (destination == Destination::ListOverride)
            m_listTable.setOverrideNumber(param);
        else
            s.listOverride = param;
        break;
    case Keyword::ListLevelNumber:
        s.listLevel = std::clamp(param, 0, RtfListTable::kMaxLevels - 1);
        break;
    case Keyword::PageBreakBefore:
        s.pageBreakBefore = toggle(token);
        break;
    case Keyword::RightToLeft:
        s.rightToLeft = true;
        break;
    case Keyword::LeftToRight:
        s.rightToLeft = false;
        break;
    case Keyword::PnBullet:
        s.pnStyle = QTextListFormat::ListDisc;
        break;
    case Keyword::PnBody:
        if (s.pnStyle == QTextListFormat::ListStyleUndefined || s.pnStyle < 0)
            s.pnStyle = QTextListFormat::ListDecimal;
        break;
    case Keyword::PnContinue:
        s.pnStyle = QTextListFormat::ListStyleUndefined;
        break;
    case Keyword::PnLevel:
        s.pnLevel = std::clamp(param, 1, RtfListTable::kMaxLevels);
        if (s.pnStyle == QTextListFormat::ListStyleUndefined)
            s.pnStyle = QTextListFormat::ListDecimal;
        break;
    case Keyword::PnStyle:
        s.pnStyle = QTextListFormat::Style(info.value);
        break;

    case Keyword::ListId:
        if (destination == Destination::List)
            m_listTable.setListId(param);
        else if (destination == Destination::ListOverride)
            m_listTable.setOverrideListId(param);
        break;
    case Keyword::LevelNumberFormat:
        if (destination == Destination::ListLevel)
            m_listTable.setLevelNumberFormat(param);
        break;

    case Keyword::Paragraph:
        if (body)
            finishParagraph(tableDepth());
        break;
    case Keyword::Page:
        if (body) {
            finishParagraph(tableDepth());
            m_pageBreakPending = true;
        }
        break;
    case Keyword::Character:
        appendText(QString(QChar(char16_t(info.value))));
        break;
    case Keyword::Cell:
        if (body) {
            finishParagraph(std::max(tableDepth(), 1));
            m_tables.endCell();
        }
        break;
    case Keyword::Row:
        if (body) {
            const int depth = tableDepth() > 0 ? tableDepth() : m_tables.depth();
            if (depth > 0) {
                adjustDepth(depth);
                if (m_paragraphOpen) {
                    applyBlockFormat();
                    m_paragraphOpen = false;
                }
                m_tables.endRow(m_colors);
            }
        }
        break;

    case Keyword::RowDefaults:
        m_tables.resetRow();
        break;
    case Keyword::CellRight:
        m_tables.addCell(param);
        break;
    case Keyword::RowGap:
        m_tables.setGap(param);
        break;
    case Keyword::RowLeft:
        m_tables.setLeft(param);
        break;
    case Keyword::RowAlignment:
        m_tables.setAlignment(Qt::Alignment(info.value));
        break;
    case Keyword::CellBackground:
        m_tables.setCellBackground(param);
        break;
    case Keyword::CellVerticalMerge:
        m_tables.setCellVerticalMerge(info.value != 0);
        break;
    case Keyword::CellHorizontalMerge:
        m_tables.setCellHorizontalMerge(info.value != 0);
        break;
    case Keyword::TableBorder:
        m_tables.beginBorder(true);
        break;
    case Keyword::ParagraphBorder:
        m_tables.beginBorder(false);
        break;
    case Keyword::BorderStyle:
        m_tables.setBorderVisible(info.value != 0);
        break;
    case Keyword::BorderWidth:
        m_tables.setBorderWidth(param);
        break;

    case Keyword::PictureKind:
        m_picture.setKind(RtfPicture::Kind(info.value));
        break;
    case Keyword::PictureWidth:
        m_picture.setWidth(param);
        break;
    case Keyword::PictureHeight:
        m_picture.setHeight(param);
        break;
    case Keyword::PictureGoalWidth:
        m_picture.setGoalWidth(param);
        break;
    case Keyword::PictureGoalHeight:
        m_picture.setGoalHeight(param);
        break;
    case Keyword::PictureScaleX:
        m_picture.setScaleX(param);
        break;
    case Keyword::PictureScaleY:
        m_picture.setScaleY(param);
        break;
    }
}

void RtfReader::controlSymbol(char symbol) {
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    switch (symbol) {
    case '*':
        if (m_overflow == 0)
            state().starred = true;
        break;
    case '\\':
    case '{':
    case '}':
        appendText(QString(QChar(symbol)));
        break;
    case '~':
        appendText(QString(QChar(0x00A0)));
        break;
    case '-':
        appendText(QString(QChar(0x00AD)));
        break;
    case '_':
        appendText(QString(QChar(0x2011)));
        break;
    case '\n':
        flush();
        if (state().destination == Destination::Body)
            finishParagraph(tableDepth());
        break;
    default:
        break;
    }
}

void RtfReader::text(QByteArrayView bytes) {
    if (m_skip > 0) {
        const qsizetype skipped = std::min<qsizetype>(m_skip, bytes.size());
        m_skip -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    if (bytes.isEmpty())
        return;
    switch (state().destination) {
    case Destination::Picture:
        m_picture.appendHex(bytes);
        break;
    case Destination::FontTable:
        fontTableText(bytes);
        break;
    case Destination::ColorTable:
        colorTableText(bytes);
        break;
    default:
        if (collectsText())
            appendBytes(bytes);
        break;
    }
}

void RtfReader::fontTableText(QByteArrayView bytes) {
    // Each font name ends with a semicolon, whether or not the font has a group of its own.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != ';')
            continue;
        appendBytes(bytes.sliced(start, i - start));
        flush();
        commitFont();
        start = i + 1;
    }
    appendBytes(bytes.sliced(start));
}

void RtfReader::colorTableText(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (c == ';')
            commitColor();
    }
}

void RtfReader::unicode(int value) {
    if (value < 0)
        value += 0x10000;
    if (value > 0 && collectsText()) {
        if (value <= 0xFFFF) {
            appendText(QString(QChar(char16_t(value))));
        } else if (value <= 0x10FFFF) {
            const char32_t code = char32_t(value);
            appendText(QString::fromUcs4(&code, 1));
        }
    }
    m_skip = state().unicodeSkip;
}

void RtfReader::appendBytes(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    const int page = codePage();
    if (!m_pendingBytes.isEmpty() && page != m_pendingCodePage)
        decodePending();
    m_pendingCodePage = page;
    m_pendingBytes.append(bytes);
}

void RtfReader::appendText(const QString& text) {
    if (!collectsText())
        return;
    decodePending();
    m_pendingText += text;
}

void RtfReader::decodePending() {
    if (m_pendingBytes.isEmpty())
        return;
    m_pendingText += m_decoder.decode(m_pendingBytes, m_pendingCodePage);
    m_pendingBytes.clear();
}

void RtfReader::flush() {
    decodePending();
    if (m_pendingText.isEmpty())
        return;
    const QString text = std::exchange(m_pendingText, QString());
    switch (state().destination) {
    case Destination::Body:
        insertText(text);
        break;
    case Destination::ListText:
        if (m_listText.isEmpty())
            m_listTextFormat = charFormat();
        m_listText += cleanText(text);
        break;
    case Destination::FontTable:
        m_fontName += text;
        break;
    default:
        m_collected += text;
        break;
    }
}

int RtfReader::codePage() const {
    int page = 0;
    if (state().destination == Destination::FontTable) {
        page = m_fontEntry.codePage();
    } else if (const Font* current = font(state().font >= 0 ? state().font : m_defaultFont)) {
        page = current->codePage;
    }
    return page > 0 ? page : m_documentCodePage;
}

const RtfReader::Font* RtfReader::font(int number) const {
    const auto found = m_fonts.find(number);
    return found == m_fonts.end() ? nullptr : &found->second;
}

void RtfReader::commitFont() {
    if (m_fontEntry.number >= 0)
        m_fonts[m_fontEntry.number] = {m_fontName.trimmed(), m_fontEntry.hint,
                                       m_fontEntry.codePage()};
    m_fontEntry = {};
    m_fontName.clear();
}

void RtfReader::commitColor() {
    // An entry without components is the automatic colour.
    m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
}

void RtfReader::insertText(const QString& text) {
    const QString clean = cleanText(text);
    if (clean.isEmpty() || state().hidden)
        return;
    beginContent();
    m_cursor.insertText(clean, charFormat());
}

void RtfReader::insertPicture() {
    QImage image = m_picture.decode();
    if (m_pictureBytes + image.sizeInBytes() > kMaxPictureBytes)
        image = QImage();
    m_pictureBytes += image.sizeInBytes();
    const QSizeF size = m_picture.displaySize(image);
    QString name;
    if (image.isNull()) {
        name = placeholderName(size.toSize());
    } else {
        name = QStringLiteral("rtf-image:%1").arg(++m_imageCount);
        m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    beginContent();
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(size.width());
    format.setHeight(size.height());
    m_cursor.insertImage(format);
}

QString RtfReader::placeholderName(QSize size) {
    const auto found = m_placeholders.find({size.width(), size.height()});
    if (found != m_placeholders.end())
        return found->second;
    // Every picture size gets a box of its own, so that the frame stays sharp, until the
    // picture budget runs out; then one small box is stretched.
    const QImage box = RtfPicture::placeholder(size);
    const bool small = size == QSize(kSmallPlaceholder, kSmallPlaceholder);
    if (!small && m_pictureBytes + box.sizeInBytes() > kMaxPictureBytes)
        return placeholderName({kSmallPlaceholder, kSmallPlaceholder});
    const QString name =
        QStringLiteral("rtf-placeholder:%1x%2").arg(size.width()).arg(size.height());
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), box);
    m_pictureBytes += box.sizeInBytes();
    m_placeholders.emplace(std::pair{size.width(), size.height()}, name);
    return name;
}

int RtfReader::tableDepth() const {
    const RtfGroupState& s = state();
    return std::min(s.tableDepth > 0 ? s.tableDepth : int(s.inTable), RtfTableBuilder::kMaxDepth);
}

void RtfReader::adjustDepth(int depth) {
    if (depth == m_tables.depth())
        return;
    if (m_paragraphOpen) {
        applyBlockFormat();
        m_paragraphOpen = false;
    }
    if (m_tables.setDepth(depth, m_cursor))
        m_fresh = true;
}

void RtfReader::position(int depth) {
    adjustDepth(depth);
    if (depth > 0 && m_tables.enterCell(m_cursor)) {
        m_fresh = true;
        m_paragraphOpen = false;
    }
}

void RtfReader::beginContent() {
    position(tableDepth());
    materialize();
}

void RtfReader::materialize() {
    if (m_paragraphOpen)
        return;
    if (!m_fresh)
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    m_fresh = false;
    m_paragraphOpen = true;
    // The marker text only stands in for a list the paragraph does not describe otherwise.
    if (!m_listText.isEmpty() && !listFormat())
        m_cursor.insertText(m_listText, m_listTextFormat);
    m_listText.clear();
}

void RtfReader::finishParagraph(int depth) {
    position(depth);
    materialize();
    applyBlockFormat();
    m_paragraphOpen = false;
}

void RtfReader::applyBlockFormat() {
    QTextBlockFormat format = blockFormat();
    m_pageBreakPending = false;
    const std::optional<QTextListFormat> list = listFormat();
    if (!list) {
        m_cursor.setBlockFormat(format);
        m_pnList = nullptr;
        return;
    }
    // Qt indents list items by the list's level; RTF's indent already includes it.
    const double listIndent = list->indent() * m_document->indentWidth();
    format.setLeftMargin(std::max(0.0, format.leftMargin() - listIndent));
    format.setTextIndent(0);
    m_cursor.setBlockFormat(format);

    const RtfGroupState& s = state();
    const bool fromTable = s.listOverride > 0 && m_listTable.format(s.listOverride, s.listLevel);
    QPointer<QTextList>& target = fromTable ? m_lists[{s.listOverride, s.listLevel}] : m_pnList;
    if (target && target->format().style() == list->style() && target->count() < kMaxListItems)
        target->add(m_cursor.block());
    else
        target = m_cursor.createList(*list);
    if (fromTable)
        m_pnList = nullptr;
}

QTextCharFormat RtfReader::charFormat() const {
    const RtfGroupState& s = state();
    QTextCharFormat format;
    if (const Font* current = font(s.font >= 0 ? s.font : m_defaultFont);
        current && !current->family.isEmpty()) {
        format.setFontFamilies(QStringList{current->family});
        if (current->hint != QFont::AnyStyle)
            format.setFontStyleHint(current->hint);
    }
    format.setFontPointSize(std::clamp(s.halfPoints, 2, 3276) / 2.0);
    if (s.bold)
        format.setFontWeight(QFont::Bold);
    if (s.italic)
        format.setFontItalic(true);
    if (s.underline != QTextCharFormat::NoUnderline)
        format.setUnderlineStyle(s.underline);
    if (s.strike)
        format.setFontStrikeOut(true);
    if (s.capitalization != QFont::MixedCase)
        format.setFontCapitalization(s.capitalization);
    if (s.verticalAlignment != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(s.verticalAlignment);
    if (const QColor foreground = color(s.foreground); foreground.isValid())
        format.setForeground(foreground);
    if (const QColor background = color(s.background); background.isValid())
        format.setBackground(background);
    if (!s.href.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(s.href);
    }
    return format;
}

QTextBlockFormat RtfReader::blockFormat() const {
    const RtfGroupState& s = state();
    QTextBlockFormat format;
    format.setAlignment(s.alignment);
    const double left = std::max(0.0, pixels(s.leftIndent));
    format.setLeftMargin(left);
    format.setRightMargin(std::max(0.0, pixels(s.rightIndent)));
    format.setTextIndent(std::max(-left, pixels(s.firstIndent)));
    format.setTopMargin(std::max(0.0, pixels(s.spaceBefore)));
    format.setBottomMargin(std::max(0.0, pixels(s.spaceAfter)));
    // \sl counts twips, or 240ths of a line with \slmult1; negative means exactly.
    if (s.lineSpacing > 0 && s.lineMultiple)
        format.setLineHeight(std::clamp(s.lineSpacing * 100.0 / 240.0, 10.0, 1000.0),
                             QTextBlockFormat::ProportionalHeight);
    else if (s.lineSpacing > 0)
        format.setLineHeight(pixels(s.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (s.lineSpacing < 0)
        format.setLineHeight(pixels(-s.lineSpacing), QTextBlockFormat::FixedHeight);
    if (!s.tabs.isEmpty())
        format.setTabPositions(s.tabs);
    if (s.rightToLeft)
        format.setLayoutDirection(Qt::RightToLeft);
    if (s.pageBreakBefore || m_pageBreakPending)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

std::optional<QTextListFormat> RtfReader::listFormat() const {
    const RtfGroupState& s = state();
    if (s.listOverride > 0) {
        if (auto format = m_listTable.format(s.listOverride, s.listLevel))
            return format;
    }
    if (s.pnStyle == QTextListFormat::ListStyleUndefined)
        return std::nullopt;
    QTextListFormat format;
    format.setStyle(s.pnStyle);
    format.setIndent(s.pnLevel);
    if (!s.pnPrefix.isNull())
        format.setNumberPrefix(s.pnPrefix);
    if (!s.pnSuffix.isNull())
        format.setNumberSuffix(s.pnSuffix);
    return format;
}

QColor RtfReader::color(int index) const {
    return index > 0 && index < m_colors.size() ? m_colors[index] : QColor();
}
