#pragma once

#include <QColor>
#include <QList>
#include <QTextTableFormat>
#include <Qt>

class QTextCursor;
class QTextTable;

// Turns RTF's rows of \intbl paragraphs into QTextTables. RTF describes a row (\trowd, \cellx)
// before or after its cells and never says where a table ends, so tables are opened when
// table text arrives, grown cell by cell, and closed when text at a lower nesting depth comes.
//
// QTextTable rebuilds its cell grid after every change of its structure, so rows are added in
// growing batches and merges and the table format wait until the table closes; otherwise long
// tables would take quadratic time.
class RtfTableBuilder {
public:
    // Word allows 63 columns; more would only make a hostile file slow.
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxDepth = 16;

    // Row definition: reset by \trowd, read when the row ends.
    void resetRow();
    void setGap(int twips) { m_row.gap = twips; }
    void setLeft(int twips);
    void setAlignment(Qt::Alignment alignment) { m_row.alignment = alignment; }
    void setCellBackground(int colorIndex) { m_row.pending.background = colorIndex; }
    void setCellVerticalMerge(bool continuation);
    void setCellHorizontalMerge(bool continuation);
    // Border words apply to the table only after a table or cell border word named the side.
    void beginBorder(bool ofTable) { m_borderOfTable = ofTable; }
    void setBorderVisible(bool visible);
    void setBorderWidth(int twips);
    void addCell(int rightTwips);

    int depth() const { return int(m_levels.size()); }
    // Opens or closes tables until the cursor is in a table nested depth deep (0: none).
    // Returns whether the cursor moved.
    bool setDepth(int depth, QTextCursor& cursor);
    // Moves the cursor into the cell that text of the innermost table belongs to, adding the
    // row or column it needs. Returns whether the cursor moved.
    bool enterCell(QTextCursor& cursor);
    void endCell();
    // Takes widths, borders, shading and merges from the row definition of the row just
    // finished.
    void endRow(const QList<QColor>& colors);

private:
    enum class Merge { None, First, Continuation };
    struct Cell {
        int right = 0;
        int background = 0;
        Merge vertical = Merge::None;
        Merge horizontal = Merge::None;
    };
    struct Row {
        QList<Cell> cells;
        Cell pending;
        int gap = -1;
        int left = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool borders = false;
        int borderWidth = 0;
    };
    struct Span {
        int row = 0;
        int column = 0;
        int rows = 1;
        int columns = 1;
    };
    struct Level {
        QTextTable* table = nullptr;
        QTextTableFormat format;
        // The table's size including spare rows, kept here since asking the table rebuilds
        // its grid.
        int rows = 1;
        int columns = 1;
        int row = 0;
        int column = 0;
        bool cellPending = false;
        bool rowDone = false;
        // How many \cellx the widths were taken from; wider rows replace them.
        int widthCells = 0;
        QList<Span> horizontalMerges;
        // Per column, the first row of a vertical merge still open, or -1.
        QList<int> verticalStart;
        QList<Span> verticalMerges;
    };

    void updateTableFormat(Level& level) const;
    void applyCellFormats(const Level& level, const QList<QColor>& colors) const;
    void collectMerges(Level& level) const;
    static void closeVerticalMerge(Level& level, int column, int lastRow);
    void closeTable(Level& level, QTextCursor& cursor) const;

    Row m_row;
    bool m_borderOfTable = false;
    QList<Level> m_levels;
};
