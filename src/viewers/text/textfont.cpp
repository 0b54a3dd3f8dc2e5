/*
 * Converts font settings to Qt types and back. Colours pack red in bits 0–7, green in 8–15 and
 * blue in 16–23, so 0x0000FF is pure red.
 */
#include "viewers/text/textfont.h"

namespace TextFont {

QFont toFont(const lumetra::FontSettings& settings) {
    QFont font(QString::fromStdString(settings.name));
    if (settings.size > 0)
        font.setPointSize(settings.size);
    return font;
}

QColor toColor(int value) {
    if (value < 0)
        return {};
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int toColorValue(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

} // namespace TextFont
