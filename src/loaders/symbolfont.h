#pragma once

#include <QString>

// The Symbol font's characters are stored by their place in the font (or that place plus
// 0xF000); fonts found on Linux hold the same characters at their Unicode code points.
bool isSymbolFont(const QString& face);
QString symbolToUnicode(const QString& text);
