/*
 * Reads list keywords into the group state or the list table, and turns them into a
 * QTextListFormat when a paragraph ends. listWord stores a value in m_listTable while a list or
 * list override is being defined, and in the current group otherwise. finishPn copies the
 * numbering settings of a closed numbering group into the group around it. listFormat prefers a
 * list-table format and falls back to the numbering style. addToList then attaches the block to a
 * matching open QTextList, or starts a new one.
 */
#include "rtfreader.h"
#include "rtftoken.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {

using Destination = RtfGroupState::Destination;
using RtfKeywords::Keyword;

// Adding an item to a QTextList touches every item already in it. Longer lists go on in a new
// QTextList, where numbers start again: the price of reading them in linear time.
constexpr int kMaxListItems = 1000;

} // namespace

void RtfReader::listWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const int param = token.param;
    const Destination destination = s.destination;
    switch (info.keyword) {
    // Inside a list override definition the number names that override; anywhere else it selects
    // which override the paragraph uses.
    case Keyword::ListOverrideNumber:
        if (destination == Destination::ListOverride)
            m_listTable.setOverrideNumber(param);
        else
            s.listOverride = param;
        break;
    case Keyword::ListLevelNumber:
        // List levels count from 0 here, and a negative parameter becomes level 0.
        s.listLevel = std::clamp(param, 0, RtfListTable::kMaxLevels - 1);
        break;
    case Keyword::PnBullet:
        s.pnStyle = QTextListFormat::ListDisc;
        break;
    case Keyword::PnBody:
        // A bullet chosen earlier is kept; only an unset or negative style becomes decimal.
        if (s.pnStyle == QTextListFormat::ListStyleUndefined || s.pnStyle < 0)
            s.pnStyle = QTextListFormat::ListDecimal;
        break;
    case Keyword::PnContinue:
        s.pnStyle = QTextListFormat::ListStyleUndefined;
        break;
    case Keyword::PnLevel:
        // Numbering levels count from 1, unlike list levels. Giving a level with no style yet also
        // implies decimal numbering.
        s.pnLevel = std::clamp(param, 1, RtfListTable::kMaxLevels);
        if (s.pnStyle == QTextListFormat::ListStyleUndefined)
            s.pnStyle = QTextListFormat::ListDecimal;
        break;
    case Keyword::PnStyle:
        // The keyword table's value is used directly as the list style.
        s.pnStyle = QTextListFormat::Style(info.value);
        break;

    case Keyword::ListId:
        // Outside a list or override definition the id is ignored.
        if (destination == Destination::List)
            m_listTable.setListId(param);
        else if (destination == Destination::ListOverride)
            m_listTable.setOverrideListId(param);
        break;
    case Keyword::LevelNumberFormat:
        if (destination == Destination::ListLevel)
            m_listTable.setLevelNumberFormat(param);
        break;
    default:
        break;
    }
}

void RtfReader::finishPn(const RtfGroupState& pn, RtfGroupState& outer) {
    outer.pnStyle = pn.pnStyle;
    outer.pnLevel = pn.pnLevel;
    outer.pnPrefix = pn.pnPrefix;
    outer.pnSuffix = pn.pnSuffix;
    // The text before a bullet is the bullet itself.
    if (outer.pnStyle == QTextListFormat::ListDisc && !outer.pnPrefix.isEmpty()) {
        outer.pnStyle = RtfListTable::bulletStyle(outer.pnPrefix.front());
        outer.pnPrefix = QString();
    }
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
    // The prefix and suffix are tested for null, not for empty, so an explicitly empty string
    // still replaces Qt's default prefix or suffix.
    if (!s.pnPrefix.isNull())
        format.setNumberPrefix(s.pnPrefix);
    if (!s.pnSuffix.isNull())
        format.setNumberSuffix(s.pnSuffix);
    return format;
}

void RtfReader::addToList(QTextBlockFormat format, const QTextListFormat& list) {
    // Qt indents list items by the list's level; RTF's indent already includes it.
    const double listIndent = list.indent() * m_document->indentWidth();
    // For example, an indent of 2 with an indent width of 40 takes 80 off the margin, and a margin
    // of 60 becomes 0 rather than negative.
    format.setLeftMargin(std::max(0.0, format.leftMargin() - listIndent));
    format.setTextIndent(0);
    m_cursor.setBlockFormat(format);

    const RtfGroupState& s = state();
    // Table lists are kept per override and level in m_lists, so paragraphs with the same
    // reference continue one list even when other paragraphs come between them.
    const bool fromTable = s.listOverride > 0 && m_listTable.format(s.listOverride, s.listLevel);
    QPointer<QTextList>& target = fromTable ? m_lists[{s.listOverride, s.listLevel}] : m_pnList;
    // The QPointer is null once its list is gone. A list with a different style, or one that
    // already holds kMaxListItems items, is replaced by a new list.
    if (target && target->format().style() == list.style() && target->count() < kMaxListItems)
        target->add(m_cursor.block());
    else
        target = m_cursor.createList(list);
    // A table-list paragraph ends the current run of numbered paragraphs, so the next one starts a
    // fresh list.
    if (fromTable)
        m_pnList = nullptr;
}
