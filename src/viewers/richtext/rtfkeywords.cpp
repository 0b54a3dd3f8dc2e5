/*
 * Maps RTF control-word names to a Keyword plus an int payload, and sorts keywords into areas by
 * where they sit in the Keyword enum. lookup() searches a static hash table built on first use; a
 * name not in the table yields a default Info, that is Keyword::Unknown with value 0. area() walks
 * the enum's contiguous ranges, and isDestination(), producesContent() and describesPicture()
 * answer the reader's narrower questions on top of it. The payload is whatever the keyword needs:
 * a code page number, a Qt enum value for a style, alignment or tab, a Unicode code point, or a
 * picture kind cast to int.
 */
#include "rtfkeywords.h"

#include "rtfpicture.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTextOption>
#include <string_view>
#include <unordered_map>

namespace RtfKeywords {

namespace {

// The table is a function-local static, so it is built once, on the first call, with
// initialisation the language makes thread-safe. Its string_view keys point into string literals,
// which live as long as the program, so no key can dangle.
const std::unordered_map<std::string_view, Info>& keywords() {
    using K = Keyword;
    // Entries without a second value get value 0 from Info's default member initialiser. For some
    // keywords 0 is a real payload and not "none": clvmgf and clmgf carry 0 against 1 for clvmrg
    // and clmrg, and brdrnone, brdrnil and brdrtbl carry 0 against 1 for every drawn border style.
    // Many names fold into one keyword and value. For example li and lin both give LeftIndent,
    // sect and column both give Paragraph, and uldb, ulth and ulw all give SingleUnderline. For
    // Character entries the value is the code point, so emdash gives 0x2014 and tab gives 9.
    static const std::unordered_map<std::string_view, Info> table{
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
        {"shprslt", {K::KnownDestination}},
        {"ud", {K::KnownDestination}},
        {"upr", {K::KnownDestination}},
        {"shppict", {K::ShapePicture}},
        {"nonshppict", {K::PictureFallback}},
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
    // The caller gets a reference to the static, so no lookup ever copies the table.
    return table;
}

} // namespace

// Builds a string_view over the name's bytes with an explicit size, so the view need not be
// null-terminated and nothing is copied. Matching is exact and case-sensitive: "mmathPr" matches
// only with its capital P, and "B" does not match "b". A miss returns Info{}, which is
// Keyword::Unknown with value 0, the same as an unlisted word.
Info lookup(QByteArrayView name) {
    const auto& table = keywords();
    const auto found = table.find(std::string_view(name.data(), size_t(name.size())));
    return found == table.end() ? Info{} : found->second;
}

// Each test compares against the last member of one range, and it only works because the earlier
// tests have already ruled out the ranges below. Font, for example, fails every test up to
// PnTextAfter and passes the one against Blue, so it lands in FontTables. Unknown and Unicode give
// None, and anything after BorderWidth falls through to Picture. A keyword added to the enum
// outside its intended range is silently classed with its neighbours.
Area area(Keyword keyword) {
    if (keyword <= Keyword::Unicode)
        return Area::None;
    if (keyword <= Keyword::DefaultTab)
        return Area::Document;
    if (keyword <= Keyword::PnTextAfter)
        return Area::Destination;
    if (keyword <= Keyword::Blue)
        return Area::FontTables;
    if (keyword <= Keyword::Character)
        return Area::Character;
    if (keyword <= Keyword::Page)
        return Area::Paragraph;
    if (keyword <= Keyword::LevelNumberFormat)
        return Area::List;
    if (keyword <= Keyword::BorderWidth)
        return Area::Table;
    return Area::Picture;
}

// True for every keyword from SkipDestination through PnTextAfter. That includes SkipDestination
// and KnownDestination themselves, as well as table words such as FontTable and ListTable and text
// words such as PnTextBefore.
bool isDestination(Keyword keyword) {
    return area(keyword) == Area::Destination;
}

// Only the five keywords that put text or breaks into the document pass. Character covers every
// single-character word in the table, such as tab, line, the dashes, the quotes and the special
// spaces, and Paragraph also stands for sect and column. Formatting words such as Bold or
// Alignment return false, so in groups nested past the kept state they change nothing.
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

bool describesPicture(Keyword keyword) {
    switch (keyword) {
    case Keyword::Unknown:
    case Keyword::Unicode:
    case Keyword::UnicodeSkip:
    case Keyword::SkipDestination:
    case Keyword::KnownDestination:
    case Keyword::ShapePicture:
    case Keyword::PictureFallback:
    case Keyword::Picture:
        return true;
    default:
        return area(keyword) == Area::Picture;
    }
}

} // namespace RtfKeywords
