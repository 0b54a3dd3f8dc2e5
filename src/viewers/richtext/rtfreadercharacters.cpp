/*
 * Applies character formatting control words to the current group's state, and builds from that
 * state the character format for inserted text. The state is copied on each '{' and dropped on
 * '}', so formatting set here lasts until its group closes or \plain resets it. Font and colour
 * numbers stay as numbers until charFormat resolves them through the font and colour tables.
 */
#include "rtfreader.h"
#include "rtftoken.h"

#include <algorithm>

namespace {

using RtfKeywords::Keyword;

} // namespace

void RtfReader::characterWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const int param = token.param;
    switch (info.keyword) {
    case Keyword::Plain:
        s.resetCharacter();
        break;
    case Keyword::FontSize:
        // \fs without a parameter goes back to the default size.
        s.halfPoints = token.hasParam ? param : RtfGroupState::kDefaultHalfPoints;
        break;
    case Keyword::Bold:
        // \b and \b1 turn bold on; \b0 turns it off.
        s.bold = toggle(token);
        break;
    case Keyword::Italic:
        s.italic = toggle(token);
        break;
    case Keyword::Strike:
        s.strike = toggle(token);
        break;
    case Keyword::Underline:
        // The keyword's table value is the underline style, so each underline word shares this
        // case.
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
    case Keyword::Character:
        // Words that stand for a single character carry it as the table value.
        appendText(QString(QChar(char16_t(info.value))));
        break;
    default:
        break;
    }
}

QTextCharFormat RtfReader::charFormat() const {
    const RtfGroupState& s = state();
    QTextCharFormat format;
    // A negative font number falls back to \deff. An unknown number or an empty family leaves the
    // family unset.
    if (const Font* current = font(s.font >= 0 ? s.font : m_defaultFont);
        current && !current->family.isEmpty()) {
        format.setFontFamilies(QStringList{current->family});
        if (current->hint != QFont::AnyStyle)
            format.setFontStyleHint(current->hint);
    }
    // Half-points are held to 2..3276, so \fs24 gives 12 pt and \fs0 gives 1 pt.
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
    // Index 0 and unknown indices give an invalid colour, which leaves the colour unset.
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
