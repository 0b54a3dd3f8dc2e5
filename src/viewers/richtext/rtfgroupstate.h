#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTextOption>

// What an RTF group carries: where its text goes and the character and paragraph properties
// in effect. Each '{' copies the state and each '}' restores the previous one.
struct RtfGroupState {
    enum class Destination {
        Body,
        Skip,
        // \pntext and \listtext: the list marker as plain text, for readers without lists.
        ListText,
        FontTable,
        ColorTable,
        Picture,
        FieldInstruction,
        // \object: only its \result is shown.
        Object,
        ListTable,
        List,
        ListLevel,
        LevelText,
        ListOverrideTable,
        ListOverride,
        // \pn: the list properties of old Word and WordPad files.
        Pn,
        PnTextBefore,
        PnTextAfter,
    };

    void resetCharacter() {
        font = -1;
        halfPoints = kDefaultHalfPoints;
        bold = italic = strike = hidden = false;
        underline = QTextCharFormat::NoUnderline;
        capitalization = QFont::MixedCase;
        verticalAlignment = QTextCharFormat::AlignNormal;
        foreground = background = 0;
    }

    void resetParagraph() {
        alignment = Qt::AlignLeft;
        leftIndent = rightIndent = firstIndent = spaceBefore = spaceAfter = lineSpacing = 0;
        lineMultiple = rightToLeft = pageBreakBefore = false;
        inTable = false;
        tableDepth = 0;
        listOverride = listLevel = 0;
        pnStyle = QTextListFormat::ListStyleUndefined;
        pnLevel = 1;
        pnPrefix = pnSuffix = QString();
        tabs.clear();
        tabType = QTextOption::LeftTab;
    }

    static constexpr int kDefaultHalfPoints = 24;

    Destination destination = Destination::Body;
    // The group that chose the destination finishes it (a font, a picture) when it closes.
    bool ownsDestination = false;
    // Where the group's '{' stands in the input.
    qsizetype start = 0;
    // The group is a \shppict or \nonshppict around a picture.
    bool shapePicture = false;
    bool pictureFallback = false;
    // After \* an unknown destination word makes the group skipped.
    bool starred = false;
    int unicodeSkip = 1;

    // -1: the document's default font.
    int font = -1;
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool hidden = false;
    QTextCharFormat::UnderlineStyle underline = QTextCharFormat::NoUnderline;
    QFont::Capitalization capitalization = QFont::MixedCase;
    QTextCharFormat::VerticalAlignment verticalAlignment = QTextCharFormat::AlignNormal;
    // Colour table indexes; 0 is the automatic colour.
    int foreground = 0;
    int background = 0;
    // The target of an enclosing HYPERLINK field.
    QString href;

    // Indents and spacing in twips.
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool rightToLeft = false;
    bool pageBreakBefore = false;
    bool inTable = false;
    int tableDepth = 0;
    int listOverride = 0;
    int listLevel = 0;
    QTextListFormat::Style pnStyle = QTextListFormat::ListStyleUndefined;
    int pnLevel = 1;
    // Null where \pntxtb or \pntxta was not given.
    QString pnPrefix;
    QString pnSuffix;
    QList<QTextOption::Tab> tabs;
    QTextOption::TabType tabType = QTextOption::LeftTab;
};
