/*
 * Records the list definitions of \listtable and \listoverridetable in the order the reader
 * reports them, then resolves a paragraph's override number and level to a QTextListFormat. Each
 * begin call opens a new entry and the set calls fill the latest one, so a setter reached before
 * any begin call does nothing. format() follows override number to its list id, then to the list
 * and then to a level, and turns that level's \levelnfc and \leveltext into a Qt style plus a
 * number prefix and suffix.
 */
#include "rtflisttable.h"

#include <algorithm>

namespace {

// The \levelnfc values for a bullet and for a level that draws no marker, as listed with
// setLevelNumberFormat.
constexpr int kBulletFormat = 23;
constexpr int kNoNumberFormat = 255;

// Level placeholders in \leveltext are the characters with codes 0 to 8, the ones below
// kMaxLevels.
bool isPlaceholder(QChar c) {
    return c.unicode() < RtfListTable::kMaxLevels;
}

} // namespace

// Closing the open level here stops level words that follow the new \list from landing in the
// previous list's last level.
void RtfListTable::beginList() {
    m_lists.append(List());
    m_levelOpen = false;
}

// Binds the id to the list opened most recently. An id already bound keeps its first list, and
// with no list open the id is ignored.
void RtfListTable::setListId(int id) {
    if (!m_lists.isEmpty() && !m_listById.contains(id))
        m_listById.insert(id, m_lists.size() - 1);
}

// A tenth \listlevel in one list leaves no level open, so currentLevel() returns null and that
// level's format and text are dropped.
void RtfListTable::beginLevel() {
    m_levelOpen = !m_lists.isEmpty() && m_lists.last().levels.size() < kMaxLevels;
    if (m_levelOpen)
        m_lists.last().levels.append(Level());
}

void RtfListTable::setLevelNumberFormat(int format) {
    if (Level* level = currentLevel())
        level->numberFormat = format;
}

void RtfListTable::setLevelText(const QString& text) {
    if (Level* level = currentLevel())
        level->text = text;
}

// The override refers to list id 0 until \listid sets it.
void RtfListTable::beginOverride() {
    m_overrideListIds.append(0);
}

void RtfListTable::setOverrideListId(int id) {
    if (!m_overrideListIds.isEmpty())
        m_overrideListIds.last() = id;
}

void RtfListTable::setOverrideNumber(int number) {
    if (!m_overrideListIds.isEmpty() && !m_overrideByNumber.contains(number))
        m_overrideByNumber.insert(number, m_overrideListIds.size() - 1);
}

RtfListTable::Level* RtfListTable::currentLevel() {
    return m_levelOpen ? &m_lists.last().levels.last() : nullptr;
}

// Worked example: override 1 maps to override index 0, which holds list id 5, which maps to a list
// with 9 levels. A requested level of 12 then clamps to index 8, and -1 clamps to index 0. The
// list indent is always the index plus one, so level 0 indents once.
std::optional<QTextListFormat> RtfListTable::format(int override, int level) const {
    const auto found = m_overrideByNumber.constFind(override);
    if (found == m_overrideByNumber.cend())
        return std::nullopt;
    const auto list = m_listById.constFind(m_overrideListIds[*found]);
    if (list == m_listById.cend() || m_lists[*list].levels.isEmpty())
        return std::nullopt;
    const QList<Level>& levels = m_lists[*list].levels;
    const int index = std::clamp(level, 0, int(levels.size()) - 1);
    const Level& definition = levels[index];
    if (definition.numberFormat == kNoNumberFormat)
        return std::nullopt;

    // The first character of \leveltext counts the characters that follow.
    QString text = definition.text;
    // mid() stops at the string's end, so a count larger than the characters present keeps only
    // what is there.
    if (!text.isEmpty())
        text = text.mid(1, text.front().unicode());

    QTextListFormat format;
    format.setIndent(index + 1);
    switch (definition.numberFormat) {
    case kBulletFormat:
        // A bullet draws no number, so it returns before any prefix or suffix is set. Empty text
        // passes a null QChar, which bulletStyle() turns into ListDisc.
        format.setStyle(bulletStyle(text.isEmpty() ? QChar() : text.front()));
        return format;
    case 1:
        format.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        format.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        format.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        format.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    default:
        // Decimal, and the many East Asian and ordinal formats Qt cannot draw.
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    // Qt draws one number per item: "1.2." keeps its own number with the outer text.
    const auto first = std::find_if(text.cbegin(), text.cend(), isPlaceholder);
    if (first != text.cend()) {
        const auto last = std::find_if(text.crbegin(), text.crend(), isPlaceholder).base();
        format.setNumberPrefix(QString(text.cbegin(), first - text.cbegin()));
        format.setNumberSuffix(QString(last, text.cend() - last));
    }
    return format;
}

QTextListFormat::Style RtfListTable::bulletStyle(QChar bullet) {
    switch (bullet.unicode()) {
    case u'o':
    case 0x25E6: // white bullet
    case 0xF06F: // Wingdings / Symbol private-use forms of the above
        return QTextListFormat::ListCircle;
    case 0x25AA: // small black square
    case 0x25A0:
    case 0x00A7: // Wingdings square, decoded through a text code page
    case 0xF0A7:
    case 0xF06E:
        return QTextListFormat::ListSquare;
    default:
        return QTextListFormat::ListDisc;
    }
}
