#pragma once

#include <QByteArrayView>

// The RTF control words the reader acts on, grouped by the part of the document they describe.
namespace RtfKeywords {

// Areas are contiguous ranges of this enum; area() relies on the order.
enum class Keyword {
    Unknown,
    Unicode,

    // The document as a whole.
    UnicodeSkip,
    CodePage,
    AnsiCodePage,
    DefaultFont,
    DefaultTab,

    // Destinations; the value of SkipDestination and KnownDestination is unused.
    SkipDestination,
    KnownDestination,
    // \shppict and \nonshppict: a picture, and the older form of it for other readers.
    ShapePicture,
    PictureFallback,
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

    // Entries of the font and colour tables.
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
    Character,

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
    PageBreakBefore,
    RightToLeft,
    LeftToRight,
    Paragraph,
    Page,

    ListOverrideNumber,
    ListLevelNumber,
    PnBullet,
    PnBody,
    PnContinue,
    PnLevel,
    PnStyle,
    ListId,
    LevelNumberFormat,

    InTable,
    TableDepth,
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

enum class Area {
    // Unknown words and \u, which the reader handles before any other.
    None,
    Document,
    Destination,
    FontTables,
    Character,
    Paragraph,
    List,
    Table,
    Picture,
};

struct Info {
    Keyword keyword = Keyword::Unknown;
    // What the word stands for where its name says it: a code page, a style, a character.
    int value = 0;
};

Info lookup(QByteArrayView name);
Area area(Keyword keyword);
bool isDestination(Keyword keyword);
// What stays possible in groups nested too deep to keep their state.
bool producesContent(Keyword keyword);
// Words that may stand in a \pict group without touching anything outside the picture.
bool describesPicture(Keyword keyword);

} // namespace RtfKeywords
