#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

// A path as the file system spells it: the bytes Qt decoded the name from, so that names in
// other encodings still open.
inline std::filesystem::path localPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}
