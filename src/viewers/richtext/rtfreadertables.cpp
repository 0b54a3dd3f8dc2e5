/*
 * Routes table keywords. Row and cell definitions go straight to the RtfTableBuilder in m_tables.
 * Cell and row ends finish the current paragraph and move the builder on. tableDepth reads the
 * nesting depth from the group state. adjustDepth and position move the cursor into or out of
 * tables to match that depth, closing any open paragraph first and updating the paragraph flags.
 */
#include "rtfreader.h"
#include "rtftoken.h"

#include <algorithm>

namespace {

using Destination = RtfGroupState::Destination;
using RtfKeywords::Keyword;

} // namespace

void RtfReader::tableWord(const RtfKeywords::Info& info, const RtfToken& token) {
    RtfGroupState& s = state();
    const int param = token.param;
    const bool body = s.destination == Destination::Body;
    switch (info.keyword) {
    case Keyword::InTable:
        s.inTable = true;
        break;
    case Keyword::TableDepth:
        s.tableDepth = std::clamp(param, 0, RtfTableBuilder::kMaxDepth);
        break;
    case Keyword::Cell:
        if (body) {
            // A cell end counts as depth 1 at least, so it opens a table even when the paragraph
            // was not marked as being in one.
            finishParagraph(std::max(tableDepth(), 1));
            m_tables.endCell();
        }
        break;
    case Keyword::Row:
        if (body) {
            // When the group state gives no depth, the builder's current depth is used, so a row
            // end outside the table's groups still ends the row.
            const int depth = tableDepth() > 0 ? tableDepth() : m_tables.depth();
            if (depth > 0) {
                adjustDepth(depth);
                // Unlike finishParagraph, this formats only a paragraph that is already open, so a
                // row end never adds an empty block.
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
    default:
        break;
    }
}

int RtfReader::tableDepth() const {
    const RtfGroupState& s = state();
    // An explicit depth wins. Otherwise the in-table flag counts as depth 1, and the result is
    // capped at kMaxDepth.
    return std::min(s.tableDepth > 0 ? s.tableDepth : int(s.inTable), RtfTableBuilder::kMaxDepth);
}

void RtfReader::adjustDepth(int depth) {
    if (depth == m_tables.depth())
        return;
    // The open paragraph must get its format before the cursor leaves its block.
    if (m_paragraphOpen) {
        applyBlockFormat();
        m_paragraphOpen = false;
    }
    // After the builder has moved the cursor, the new position is an empty block that can be
    // reused.
    if (m_tables.setDepth(depth, m_cursor))
        m_fresh = true;
}

void RtfReader::position(int depth) {
    adjustDepth(depth);
    // A cursor moved into a new cell is in an empty block, so the next content reuses it and no
    // paragraph is open.
    if (depth > 0 && m_tables.enterCell(m_cursor)) {
        m_fresh = true;
        m_paragraphOpen = false;
    }
}
