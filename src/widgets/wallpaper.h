#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// Makes a picture the desktop wallpaper: saves it as a bitmap and tells the running desktop
// (GNOME and its relatives, Cinnamon, MATE, KDE Plasma, XFCE) to show it.
class Wallpaper {
public:
    enum class Style { Centered = 1, Stretched = 2, Tiled = 3 };

    struct CommandResult {
        int exitCode = -1; // -1: the program could not be started
        QByteArray output; // standard output
    };
    // Runs a program with arguments, never through a shell. A crash or a hang gives a non-zero
    // status other than -1. Tests replace it.
    using CommandRunner =
        std::function<CommandResult(const QString& program, const QStringList& arguments)>;

    // `environment` tells which desktop is running (XDG_CURRENT_DESKTOP, DESKTOP_SESSION,
    // KDE_FULL_SESSION). An empty runner runs the programs for real.
    explicit Wallpaper(CommandRunner runner = {},
                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // Saves `picture` as a 24-bit Windows bitmap at `bitmapPath`, replacing an earlier one
    // atomically, then tells the desktop to show it with `style`. Returns an empty string on
    // success, otherwise the message to show the user; the bitmap stays when only the desktop
    // could not be told.
    QString set(const QImage& picture, const QString& bitmapPath, Style style);

    // The desktop `set` talks to: "gnome", "cinnamon", "mate", "kde", "xfce", or empty when
    // none of them is running.
    QString desktop() const;

    // The runner used when none is given: QProcess, a bounded wait, standard error passed on.
    static CommandResult runProgram(const QString& program, const QStringList& arguments);

private:
    CommandRunner m_runner;
    QProcessEnvironment m_environment;
};
