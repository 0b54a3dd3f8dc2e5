#pragma once

#include "core/text/codepage.h"

#include <QString>

class QFile;
#include <filesystem>
#include <string_view>

// File names are bytes and need not be UTF-8. A QString holds a path's bytes reversibly: valid
// UTF-8 decodes as usual, and each byte of an invalid sequence becomes the lone surrogate
// U+DC00 + byte, which decoded text never holds. Qt's own decoding (QFile::decodeName) turns
// such bytes into U+FFFD and loses the name, so paths cross between Qt and the file system
// only through these functions.

// The path of file-system bytes.
QString fromLocalPath(std::string_view bytes);

// The file-system bytes of a path made by fromLocalPath (or typed: plain text is UTF-8).
std::filesystem::path localPath(const QString& path);

// Opens the file for reading by its bytes, where Qt's own opening by name would look for
// another name. The file is closed with `file`.
bool openLocalFile(const QString& path, QFile& file);

// The path for people to read: a name that is not UTF-8 is decoded from the code page, the
// way the text view decodes such text. Never for opening: it names another file.
QString readablePath(const QString& path, std::string_view codePage = lumetra::DefaultCodePage);
