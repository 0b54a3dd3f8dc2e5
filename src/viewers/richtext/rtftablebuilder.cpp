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
    m_row = Row{};
    m_borderOfTable = false;
}

void RtfTableBuilder::setCellVerticalMerge(bool continuation) {
    m_row.pending.vertical = continuation ? Merge::Continuation : Merge::First;
}

void RtfTableBuilder::setCellHorizontalMerge(bool continuation) {
    m_row.pending.horizontal = continuation ? Merge::Continuation : Merge::First;
}

void RtfTableBuilder::setBorderVisible(bool visible) {
    if (m_borderOfTable && visible)
        m_row.borders = true;
}

void RtfTableBuilder::setBorderWidth(int twips) {
    if (m_borderOfTable)
        m_row.borderWidth = std::max(m_row.borderWidth, std::clamp(twips, 0, 255));
}

void RtfTableBuilder::addCell(int rightTwips) {
    if (m_row.cells.size() < kMaxColumns) {
        Cell cell = m_row.pending;
        cell.right = std::clamp(rightTwips, -kMaxTwips, kMaxTwips);
        m_row.cells.append(cell);
    }
    m_row.pending = {};
    m_borderOfTable = false;
}

bool RtfTableBuilder::setDepth(int depth, QTextCursor& cursor) {
    depth = std::clamp(depth, 0, kMaxDepth);
    bool moved = false;
    while (m_levels.size() > depth) {
        QTextCursor after = m_levels.takeLast().table->lastCursorPosition();
        after.movePosition(QTextCursor::NextBlock);
        cursor = after;
        moved = true;
    }
    while (m_levels.size() < depth) {
        if (!m_levels.isEmpty())
            enterCell(cursor);
        // A nested row is described only after its cells, so it starts with one column.
        const int columns = m_levels.isEmpty() ? int(m_row.cells.size()) : 1;
        Level level;
        level.table = cursor.insertTable(1, std::clamp(columns, 1, kMaxColumns));
        applyTableFormat(level);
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
        level.table->appendRows(1);
        ++level.row;
        level.column = 0;
        level.rowDone = false;
        level.cellPending = false;
    } else if (level.cellPending) {
        if (level.column >= level.table->columns())
            level.table->appendColumns(1);
        level.cellPending = false;
    } else {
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
    if (m_levels.isEmpty() || m_levels.last().rowDone)
        return;
    Level& level = m_levels.last();
    applyTableFormat(level);
    applyCellFormats(level, colors);
    applyMerges(level);
    level.rowDone = true;
    level.cellPending = false;
}

void RtfTableBuilder::applyTableFormat(Level& level) {
    QTextTableFormat format = level.table->format();
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setBorderCollapse(true);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setAlignment(m_row.alignment);
    // Rows without borders of their own do not take away the borders of earlier rows.
    if (m_row.borders)
        format.setBorder(std::max(1.0, pixels(m_row.borderWidth)));
    else if (level.widthCells == 0)
        format.setBorder(0);

    const QList<Cell>& cells = m_row.cells;
    if (!cells.isEmpty() && cells.size() >= level.widthCells) {
        QList<QTextLength> widths;
        int left = std::min(m_row.left, cells.front().right);
        for (int i = 0; i < level.table->columns(); ++i) {
            if (i < cells.size()) {
                widths.append(
                    QTextLength(QTextLength::FixedLength, std::max(1.0, pixels(cells[i].right - left))));
                left = cells[i].right;
            } else {
                widths.append(QTextLength());
            }
        }
        format.setColumnWidthConstraints(widths);
        level.widthCells = int(cells.size());
    }
    level.table->setFormat(format);
}

void RtfTableBuilder::applyCellFormats(const Level& level, const QList<QColor>& colors) {
    // \trgaph is space at the sides of cell text only; Qt's table padding would add it above
    // and below too.
    const double gap = std::max(0.0, pixels(m_row.gap >= 0 ? m_row.gap : kDefaultGap));
    for (int column = 0; column < level.table->columns(); ++column) {
        QTextTableCell cell = level.table->cellAt(level.row, column);
        if (!cell.isValid() || cell.row() != level.row || cell.column() != column)
            continue;
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        format.setLeftPadding(gap);
        format.setRightPadding(gap);
        const int background = column < m_row.cells.size() ? m_row.cells[column].background : 0;
        if (background > 0 && background < colors.size() && colors[background].isValid())
            format.setBackground(colors[background]);
        cell.setFormat(format);
    }
}

void RtfTableBuilder::applyMerges(const Level& level) {
    QTextTable* table = level.table;
    const int count = std::min(int(m_row.cells.size()), table->columns());
    for (int column = 0; column < count; ++column) {
        if (m_row.cells[column].vertical != Merge::Continuation || level.row == 0)
            continue;
        const QTextTableCell above = table->cellAt(level.row - 1, column);
        if (above.isValid() && above.column() == column)
            table->mergeCells(above.row(), column, level.row - above.row() + 1, above.columnSpan());
    }
    for (int column = 1; column < count; ++column) {
        if (m_row.cells[column].horizontal != Merge::Continuation)
            continue;
        const QTextTableCell start = table->cellAt(level.row, column - 1);
        if (start.isValid() && start.row() == level.row && start.rowSpan() == 1)
            table->mergeCells(level.row, start.column(), 1, column - start.column() + 1);
    }
}
