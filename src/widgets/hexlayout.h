#pragma once

// Where the parts of a hex row go, in pixels from the row's left edge: the offset gutter, the
// byte pairs in blocks of four, then the characters. Shared by painting, the mouse and printing
// so that what is hit is what was drawn.
class HexLayout {
public:
    static constexpr int BytesPerRow = 16;
    static constexpr int BytesPerBlock = 4;

    enum Field { HexField, CharField };
    struct Hit {
        Field field = HexField;
        int column = 0;
        bool lowNibble = false;
    };

    HexLayout() = default;
    HexLayout(int charWidth, int gutterWidth);

    int charWidth() const { return m_charWidth; }
    int gutterWidth() const { return m_gutterWidth; }
    // Left edges of the pair and of the character of a byte column.
    int hexX(int column) const;
    int charX(int column) const;
    // Grid lines: before block 1..3 of the hex field, and between the two fields.
    int blockLineX(int block) const;
    int fieldLineX() const;
    int width() const;

    Hit hitTest(int x) const;

private:
    int m_charWidth = 0;
    int m_gutterWidth = 0;
};
