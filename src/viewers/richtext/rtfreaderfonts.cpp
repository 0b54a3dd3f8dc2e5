/*
 * Reads the font and colour tables and answers lookups into them. A font entry builds up in
 * m_fontEntry and m_fontName until a semicolon, or the close of its group, commits it into m_fonts
 * under its number. Colour components build up until each ';' appends them to m_colors. codePage
 * uses the pending entry's page while the table is read, so each font name decodes in that font's
 * own charset.
 */
#include "rtfreader.h"
#include "rtftoken.h"

#include <algorithm>

namespace {

using Destination = RtfGroupState::Destination;
using RtfKeywords::Keyword;

} // namespace

void RtfReader::fontTableWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const int param = token.param;
    switch (info.keyword) {
    case Keyword::Font:
        // Inside the font table \f numbers the entry; elsewhere it selects the current font.
        if (s.destination == Destination::FontTable)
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
        // A negative \cpg becomes 0, so the charset's page applies.
        m_fontEntry.explicitCodePage = std::max(param, 0);
        break;
    case Keyword::Red:
        // Components are held to 0..255.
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
    default:
        break;
    }
}

void RtfReader::fontTableText(QByteArrayView bytes) {
    // Each font name ends with a semicolon, whether or not the font has a group of its own.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != ';')
            continue;
        // The flush comes before the commit, so the name's bytes decode while this entry's code
        // page is still in force.
        appendBytes(bytes.sliced(start, i - start));
        flush();
        commitFont();
        start = i + 1;
    }
    // Bytes after the last ';' stay pending for the next run or for the group's close.
    appendBytes(bytes.sliced(start));
}

void RtfReader::colorTableText(QByteArrayView bytes) {
    // Only semicolons matter here; spaces and other text are ignored.
    for (const char c : bytes) {
        if (c == ';')
            commitColor();
    }
}

int RtfReader::codePage() const {
    int page = 0;
    if (state().destination == Destination::FontTable) {
        page = m_fontEntry.codePage();
    } else if (const Font* current = font(state().font >= 0 ? state().font : m_defaultFont)) {
        page = current->codePage;
    }
    // With no page from the font, the document's code page applies.
    return page > 0 ? page : m_documentCodePage;
}

const RtfReader::Font* RtfReader::font(int number) const {
    const auto found = m_fonts.find(number);
    return found == m_fonts.end() ? nullptr : &found->second;
}

void RtfReader::commitFont() {
    // An entry with no \f number is dropped, and a repeated number replaces the earlier font.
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

QColor RtfReader::color(int index) const {
    // Index 0 and out-of-range indices give an invalid colour, so \cf0 means the automatic colour.
    return index > 0 && index < m_colors.size() ? m_colors[index] : QColor();
}
