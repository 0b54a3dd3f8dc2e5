#pragma once

#include "core/desktop/desktopentry.h"

#include <QStringList>
#include <vector>

class QMenu;
class QWidget;

// "Open With": the desktop's applications that declare the files' types.
namespace OpenWith {

// The MIME type of the file, by name and content, then the types it is a kind of
// ("inode/directory" for a folder).
QStringList typesOf(const QString& path);

// The applications that take every one of the files.
std::vector<lumetra::DesktopApplication> applicationsFor(const QStringList& paths);

// Starts the application on the files; the message of a failure, empty when it started.
QString open(const lumetra::DesktopApplication& application, const QStringList& paths);

// Fills menu with the applications for paths, each opening them when chosen, failures told in
// a message box over parent; a disabled "No application" when none takes them.
void fillMenu(QMenu* menu, const QStringList& paths, QWidget* parent);

} // namespace OpenWith
