#pragma once

#include <QFileInfo>
#include <QIcon>
#include <QString>

// What the desktop shell tells about files: type names, icons and the "open" verb.
namespace ShellServices {

// "Folder" for folders; otherwise the MIME type's description, found by the name first and by
// the content only when the name does not decide.
QString typeName(const QString& path);
// The type name a file of this name has by its name alone; never touches the disk, so it is
// cheap enough for every row of a large folder. Safe to call from any thread.
QString typeNameOfName(const QString& fileName);

QIcon icon(const QFileInfo& info);
// The icon of a file of this name by its name alone.
QIcon iconOfName(const QString& fileName);
QIcon folderIcon();

// Opens the file or folder with the desktop's default application.
bool open(const QString& path);

} // namespace ShellServices
