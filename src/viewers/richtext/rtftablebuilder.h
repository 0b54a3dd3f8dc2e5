#pragma once

#include <QColor>
#include <QList>
#include <Qt>

class QTextCursor;
class QTextTable;

// Turns RTF's rows of \intbl paragraphs into QTextTables. RTF describes a row (\trowd, \cellx)
// before or after its cells and never says where a table ends, so tables are opened when
// table text arrives, grown cell by cell, and closed when text at a lower nesting depth comes.
class RtfTableBuilder {
public:
    // Word allows 63 columns; more would only make a hostile file slow.
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxDepth = 16;

    // Row definition: reset by \trowd, read when the row ends.
    void resetRow();
    void setGap(int twips) { m_row.gap = twips; }
    void setLeft(int twips) { m_row.left = twips; }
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
    // Applies the row definition to the row just finished: widths, borders, shading, merges.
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
    struct Level {
        QTextTable* table = nullptr;
        int row = 0;
        int column = 0;
        bool cellPending = false;
        bool rowDone = false;
        // How many \cellx the widths were taken from; wider rows replace them.
        int widthCells = 0;
    };

    void applyTableFormat(Level& level);
    void applyCellFormats(const Level& level, const QList<QColor>& colors);
    void applyMerges(const Level& level);

    Row m_row;
    bool m_borderOfTable = false;
    QList<Level> m_levels;
};
