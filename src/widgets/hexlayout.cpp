/*
 * Every position is derived from the character width and gutter width alone, and each one builds
 * on hexX, so a wider gutter shifts all fields alike.
 */
#include "widgets/hexlayout.h"

#include <algorithm>

HexLayout::HexLayout(int charWidth, int gutterWidth)
    : m_charWidth(charWidth), m_gutterWidth(gutterWidth) {}

// A pair takes two characters and is followed by a blank; a block ends with one more blank.
int HexLayout::hexX(int column) const {
    // With charWidth 8 and no gutter, column 4 starts at 4 + 96 + 8 = 108; the extra 8 is the
    // blank that closes block 0.
    return m_gutterWidth + m_charWidth / 2 + column * 3 * m_charWidth +
           column / BytesPerBlock * m_charWidth;
}

int HexLayout::charX(int column) const {
    return hexX(BytesPerRow - 1) + 4 * m_charWidth + column * m_charWidth;
}

int HexLayout::blockLineX(int block) const {
    return hexX(block * BytesPerBlock) - m_charWidth;
}

int HexLayout::fieldLineX() const {
    return charX(0) - m_charWidth;
}

int HexLayout::width() const {
    return charX(BytesPerRow) + m_charWidth / 2;
}

HexLayout::Hit HexLayout::hitTest(int x) const {
    Hit hit;
    if (x >= fieldLineX()) {
        hit.field = CharField;
        hit.column = std::clamp((x - charX(0)) / m_charWidth, 0, BytesPerRow - 1);
        return hit;
    }
    // Keeps the last column whose pair begins at or before x plus half a character; x left of
    // column 1 stays column 0.
    for (int column = 1; column < BytesPerRow; ++column) {
        if (x >= hexX(column) - m_charWidth / 2)
            hit.column = column;
    }
    hit.lowNibble = x >= hexX(hit.column) + m_charWidth;
    return hit;
}
