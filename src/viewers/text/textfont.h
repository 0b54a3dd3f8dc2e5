#pragma once

#include "core/config/fontsettings.h"

#include <QColor>
#include <QFont>

// The text view's font as config.ini stores it: face, size in points, a colour value with red
// in the low byte (negative values name desktop colours) and a character set that is kept
// as it was read.
namespace TextFont {

QFont toFont(const lumetra::FontSettings& settings);
// Desktop colours (negative values) give an invalid QColor: the palette's text colour.
QColor toColor(int value);
int toColorValue(const QColor& color);

} // namespace TextFont
