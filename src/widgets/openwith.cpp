/*
 * Finds the desktop applications that take a set of files, and starts them. typesOf gives a file's
 * MIME type together with its aliases and ancestors. applicationsFor asks the desktop entries for
 * the first file's types, then narrows the list with each further file. fillMenu lists the result
 * as menu actions, each of which calls open.
 */
#include "widgets/openwith.h"

#include "core/desktop/launch.h"
#include "core/desktop/mimeapplications.h"
#include "loaders/localpath.h"
#include "widgets/userdialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeDatabase>
#include <algorithm>
#include <system_error>

namespace OpenWith {

QStringList typesOf(const QString& path) {
    const QMimeDatabase database;
    QMimeType type;
    QFile file;
    std::error_code error; // a link loop must not throw out of a menu
    // A folder is detected from the file system first; the error_code overload reports failures
    // without throwing.
    if (std::filesystem::is_directory(localPath(path), error))
        type = database.mimeTypeForName("inode/directory");
    else if (openLocalFile(path, file))
        type = database.mimeTypeForFileNameAndData(QFileInfo(path).fileName(), &file);
    else
        type = database.mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
    // Entries may name a type by one of its aliases.
    QStringList types{type.name()};
    types += type.aliases();
    // Ancestors let an application for a general type show for a subtype's file, for example a
    // plain-text editor for text/x-csrc.
    types += type.allAncestors();
    return types;
}

std::vector<lumetra::DesktopApplication> applicationsFor(const QStringList& paths) {
    if (paths.isEmpty())
        return {};
    std::vector<std::string> types;
    for (const QString& type : typesOf(paths.first()))
        types.push_back(type.toStdString());
    std::vector<lumetra::DesktopApplication> applications = lumetra::applicationsFor(
        types, lumetra::ApplicationFolders::fromEnvironment(), qgetenv("LANG").toStdString());
    // Example: for a.png and b.txt, the applications for the PNG's types are kept only if they
    // also declare a type of b.txt, so the ones left take both files.
    for (qsizetype i = 1; i < paths.size(); ++i) {
        const QStringList more = typesOf(paths[i]);
        std::erase_if(applications, [&](const lumetra::DesktopApplication& application) {
            return std::none_of(application.mimeTypes.begin(), application.mimeTypes.end(),
                                [&](const std::string& type) {
                                    return more.contains(QString::fromStdString(type));
                                });
        });
    }
    return applications;
}

QString open(const lumetra::DesktopApplication& application, const QStringList& paths) {
    std::vector<std::filesystem::path> files;
    for (const QString& path : paths)
        files.push_back(localPath(path));
    const auto lines = lumetra::commandLinesFor(application, files);
    if (!lines)
        return QString("The command of \"%1\" cannot be read.")
            .arg(QString::fromStdString(application.name));
    for (const lumetra::CommandLine& line : *lines) {
        // paths must not be empty, as files.front() is taken. Each command line is started in the
        // first file's folder; the first line that fails to start stops the rest, and its message
        // is returned.
        const lumetra::Status started = lumetra::launchDetached(line, files.front().parent_path());
        if (!started)
            return QString::fromStdString(started.error().message);
    }
    return {};
}

void fillMenu(QMenu* menu, const QStringList& paths, QWidget* parent) {
    const std::vector<lumetra::DesktopApplication> applications = applicationsFor(paths);
    if (applications.empty())
        menu->addAction("No application")->setEnabled(false);
    for (const lumetra::DesktopApplication& application : applications) {
        const QString icon = QString::fromStdString(application.icon);
        QAction* action =
            menu->addAction(icon.startsWith('/') ? QIcon(icon) : QIcon::fromTheme(icon),
                            QString::fromStdString(application.name));
        // The lambda holds its own copies of application and paths, so the action still works
        // after the vector and list are gone. Using parent as the context ends the connection when
        // parent is destroyed.
        QObject::connect(action, &QAction::triggered, parent, [application, paths, parent] {
            const QString failure = open(application, paths);
            if (!failure.isEmpty())
                UserDialogs::message(parent, failure);
        });
    }
}

} // namespace OpenWith
