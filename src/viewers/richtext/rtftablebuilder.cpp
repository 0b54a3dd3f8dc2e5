/*
 * Builds QTextTables from the row definitions and cell events that RtfTableBuilder receives.
 * Setters and addCell fill m_row. m_levels holds one open table per nesting depth, with the row
 * and column its text goes to. setDepth opens or closes tables. enterCell moves the cursor into a
 * cell, adding rows or columns as needed. endCell only advances the column. endRow applies widths
 * and shading and records merges. closeTable trims spare rows, performs the merges and sets the
 * final table format.
 */
#include "rtftablebuilder.h"

#include <QTextCursor>
#include <QTextTable>
#include <algorithm>

namespace {

constexpr double kTwipsPerPixel = 15.0;
// Word's default \trgaph.
constexpr int kDefaultGap = 108;
constexpr int kMaxTwips = 31680;

double pixels(int twips) {
    return std::clamp(twips, -kMaxTwips, kMaxTwips) / kTwipsPerPixel;
}

} // namespace

void RtfTableBuilder::resetRow() {
    // Resets the whole row definition, including its cells and the pending cell.
    m_row = Row{};
    m_borderOfTable = false;
}

void RtfTableBuilder::setLeft(int twips) {
    m_row.left = std::clamp(twips, -kMaxTwips, kMaxTwips);
}

void RtfTableBuilder::setCellVerticalMerge(bool continuation) {
    m_row.pending.vertical = continuation ? Merge::Continuation : Merge::First;
}

void RtfTableBuilder::setCellHorizontalMerge(bool continuation) {
    m_row.pending.horizontal = continuation ? Merge::Continuation : Merge::First;
}

void RtfTableBuilder::setBorderVisible(bool visible) {
    // Only a border that follows a table border word turns borders on, and nothing here turns them
    // off.
    if (m_borderOfTable && visible)
        m_row.borders = true;
}

void RtfTableBuilder::setBorderWidth(int twips) {
    if (m_borderOfTable)
        m_row.borderWidth = std::max(m_row.borderWidth, std::clamp(twips, 0, 255));
}

void RtfTableBuilder::addCell(int rightTwips) {
    // Cells beyond kMaxColumns are dropped, but the pending properties are still reset so they do
    // not reach the next cell.
    if (m_row.cells.size() < kMaxColumns) {
        Cell cell = m_row.pending;
        cell.right = std::clamp(rightTwips, -kMaxTwips, kMaxTwips);
        m_row.cells.append(cell);
    }
    m_row.pending = {};
    // Border words after a cell boundary no longer apply to the table.
    m_borderOfTable = false;
}

bool RtfTableBuilder::setDepth(int depth, QTextCursor& cursor) {
    depth = std::clamp(depth, 0, kMaxDepth);
    bool moved = false;
    // Levels are closed from the innermost outwards.
    while (m_levels.size() > depth) {
        Level level = m_levels.takeLast();
        closeTable(level, cursor);
        moved = true;
    }
    while (m_levels.size() < depth) {
        // A nested table goes into the outer table's current cell, so the cursor moves there
        // first.
        if (!m_levels.isEmpty())
            enterCell(cursor);
        Level level;
        level.format.setCellSpacing(0);
        level.format.setCellPadding(0);
        level.format.setBorderCollapse(true);
        level.format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        level.format.setBorder(0);
        // A nested row is described only after its cells, so it starts with one column.
        if (m_levels.isEmpty()) {
            // The top-level table starts with one column per defined cell, between 1 and
            // kMaxColumns; a row with no cells gives 1 column.
            level.columns = std::clamp(int(m_row.cells.size()), 1, kMaxColumns);
            updateTableFormat(level);
        }
        level.verticalStart.fill(-1, level.columns);
        // The table starts with one row, and enterCell adds more.
        level.table = cursor.insertTable(1, level.columns, level.format);
        cursor = level.table->cellAt(0, 0).firstCursorPosition();
        m_levels.append(level);
        moved = true;
    }
    return moved;
}

bool RtfTableBuilder::enterCell(QTextCursor& cursor) {
    if (m_levels.isEmpty())
        return false;
    Level& level = m_levels.last();
    if (level.rowDone) {
        // After a finished row, the next text opens the following row.
        ++level.row;
        if (level.row >= level.rows) {
            // Rows are added in batches of half the current count, at least one: 10 rows grow to
            // 15.
            const int added = std::max(1, level.rows / 2);
            level.table->appendRows(added);
            level.rows += added;
        }
        level.column = 0;
        level.rowDone = false;
        level.cellPending = false;
    } else if (level.cellPending) {
        // A cell beyond the table's width adds a column, with no vertical merge open in it.
        if (level.column >= level.columns) {
            level.table->appendColumns(1);
            ++level.columns;
            level.verticalStart.append(-1);
        }
        level.cellPending = false;
    } else {
        // When no cell end is pending, the cursor stays where it is.
        return false;
    }
    cursor = level.table->cellAt(level.row, level.column).firstCursorPosition();
    return true;
}

void RtfTableBuilder::endCell() {
    if (m_levels.isEmpty())
        return;
    // Text of cells beyond the last column goes into the last one.
    Level& level = m_levels.last();
    if (level.column + 1 < kMaxColumns) {
        ++level.column;
        level.cellPending = true;
    }
}

void RtfTableBuilder::endRow(const QList<QColor>& colors) {
    // A second row end for the same row is ignored.
    if (m_levels.isEmpty() || m_levels.last().rowDone)
        return;
    Level& level = m_levels.last();
    updateTableFormat(level);
    applyCellFormats(level, colors);
    collectMerges(level);
    level.rowDone = true;
    level.cellPending = false;
}

void RtfTableBuilder::updateTableFormat(Level& level) const {
    QTextTableFormat& format = level.format;
    format.setAlignment(m_row.alignment);
    // Rows without borders of their own do not take away the borders of earlier rows.
    if (m_row.borders)
        format.setBorder(std::max(1.0, pixels(m_row.borderWidth)));

    const QList<Cell>& cells = m_row.cells;
    // Widths come only from a row with at least as many cells as the row that set them last.
    if (!cells.isEmpty() && cells.size() >= level.widthCells) {
        QList<QTextLength> widths;
        // Starting from the smaller of the row's left edge and the first cell's right edge: with a
        // left edge of -108 and cells ending at 1000 and 2000, the widths are 1108 and 1000 twips,
        // about 74 and 67 pixels.
        int left = std::min(m_row.left, cells.front().right);
        for (const Cell& cell : cells) {
            widths.append(
                QTextLength(QTextLength::FixedLength, std::max(1.0, pixels(cell.right - left))));
            left = cell.right;
        }
        format.setColumnWidthConstraints(widths);
        level.widthCells = int(cells.size());
    }
}

void RtfTableBuilder::applyCellFormats(const Level& level, const QList<QColor>& colors) const {
    // \trgaph is space at the sides of cell text only; Qt's table padding would add it above
    // and below too.
    const double gap = std::max(0.0, pixels(m_row.gap >= 0 ? m_row.gap : kDefaultGap));
    for (int column = 0; column < level.columns; ++column) {
        QTextTableCell cell = level.table->cellAt(level.row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setLeftPadding(gap);
        format.setRightPadding(gap);
        // Color index 0, an index past the color table and an invalid color leave the background
        // unset.
        const int background = column < m_row.cells.size() ? m_row.cells[column].background : 0;
        if (background > 0 && background < colors.size() && colors[background].isValid())
            format.setBackground(colors[background]);
        cell.setFormat(format);
    }
}

void RtfTableBuilder::collectMerges(Level& level) const {
    const QList<Cell>& cells = m_row.cells;
    int start = -1;
    // The loop runs one past the last column so that a run reaching the end is closed. First,
    // Continuation, Continuation, None gives a span from column 0 that is three columns wide.
    for (int column = 0; column <= level.columns; ++column) {
        const bool inRow = column < level.columns && column < cells.size();
        const Merge merge = inRow ? cells[column].horizontal : Merge::None;
        // A continuation with no first cell starts the run at the column before it.
        if (merge == Merge::Continuation && start < 0 && column > 0)
            start = column - 1;
        if (merge != Merge::Continuation && start >= 0) {
            // A first cell followed by no continuation gives no span.
            if (column - 1 > start)
                level.horizontalMerges.append({level.row, start, 1, column - start});
            start = -1;
        }
        if (merge == Merge::First)
            start = column;
    }
    for (int column = 0; column < level.columns; ++column) {
        const Merge merge = column < cells.size() ? cells[column].vertical : Merge::None;
        int& first = level.verticalStart[column];
        if (merge == Merge::Continuation) {
            // A continuation without a first cell joins the cell above.
            if (first < 0 && level.row > 0)
                first = level.row - 1;
            continue;
        }
        // A cell that is not a continuation ends any vertical merge in its column at the previous
        // row.
        closeVerticalMerge(level, column, level.row - 1);
        if (merge == Merge::First)
            first = level.row;
    }
}

void RtfTableBuilder::closeVerticalMerge(Level& level, int column, int lastRow) {
    int& first = level.verticalStart[column];
    // Only merges of at least two rows are recorded.
    if (first >= 0 && lastRow > first)
        level.verticalMerges.append({first, column, lastRow - first + 1, 1});
    first = -1;
}

void RtfTableBuilder::closeTable(Level& level, QTextCursor& cursor) const {
    QTextTable* table = level.table;
    const int used = level.row + 1;
    // The spare rows that enterCell added are removed.
    if (level.rows > used)
        table->removeRows(used, level.rows - used);
    // Vertical merges still open end at the last used row.
    for (int column = 0; column < level.columns; ++column)
        closeVerticalMerge(level, column, level.row);
    // Horizontal merges first: a vertical merge then takes the width its first cell has.
    for (const Span& span : level.horizontalMerges)
        table->mergeCells(span.row, span.column, span.rows, span.columns);
    for (const Span& span : level.verticalMerges) {
        const QTextTableCell first = table->cellAt(span.row, span.column);
        // A vertical merge whose first cell is already covered by a horizontal merge is skipped.
        if (first.row() == span.row && first.column() == span.column)
            table->mergeCells(span.row, span.column, span.rows, first.columnSpan());
    }
    QList<QTextLength> widths = level.format.columnWidthConstraints();
    if (!widths.isEmpty()) {
        // Columns can be added after the widths were set, so the list is sized to the column
        // count. Added entries are variable lengths.
        widths.resize(level.columns);
        level.format.setColumnWidthConstraints(widths);
    }
    table->setFormat(level.format);
    cursor = table->lastCursorPosition();
    // Moving from the table's last cursor position to the next block puts the cursor after the
    // table.
    cursor.movePosition(QTextCursor::NextBlock);
}
