#include "widgets/wallpaper.h"

#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>
#include <utility>

namespace {

// Long enough for plasmashell to run a script on a busy desktop; short enough not to freeze the
// window for good when a tool hangs.
constexpr int kTimeoutMs = 15000;
// Reported for a program that crashed or hung: a failure, yet distinct from "not started".
constexpr int kDidNotFinish = 255;

// True for `name` itself and its "name-variant" forms ("gnome-flashback", "budgie-desktop").
bool isNamed(const QString& token, QLatin1StringView name) {
    return token == name ||
           (token.startsWith(name) && token.size() > name.size() && token.at(name.size()) == u'-');
}

// One entry of XDG_CURRENT_DESKTOP or a DESKTOP_SESSION name.
QString classify(const QString& entry) {
    const QString token = entry.trimmed().toLower();
    if (token.isEmpty())
        return {};
    if (isNamed(token, QLatin1StringView("gnome")) || isNamed(token, QLatin1StringView("ubuntu")) ||
        isNamed(token, QLatin1StringView("unity")) || isNamed(token, QLatin1StringView("budgie")) ||
        isNamed(token, QLatin1StringView("pantheon")))
        return QStringLiteral("gnome");
    // Session names glue variants on without a dash: "cinnamon2d", "plasmawayland", "xfce4".
    if (token.startsWith(u"x-cinnamon") || token.startsWith(u"cinnamon"))
        return QStringLiteral("cinnamon");
    if (isNamed(token, QLatin1StringView("mate")))
        return QStringLiteral("mate");
    if (isNamed(token, QLatin1StringView("kde")) || token.startsWith(u"plasma"))
        return QStringLiteral("kde");
    if (token.startsWith(u"xfce") || isNamed(token, QLatin1StringView("xubuntu")))
        return QStringLiteral("xfce");
    return {};
}

QString displayName(const QString& desktop) {
    if (desktop == u"gnome")
        return QStringLiteral("GNOME");
    if (desktop == u"cinnamon")
        return QStringLiteral("Cinnamon");
    if (desktop == u"mate")
        return QStringLiteral("MATE");
    if (desktop == u"kde")
        return QStringLiteral("KDE Plasma");
    return QStringLiteral("XFCE");
}

// A double-quoted JavaScript literal that no file name can end early or break across lines.
QString javaScriptString(const QString& text) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'"' || u == u'\'') {
            quoted += u'\\';
            quoted += c;
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == 0x7f) {
            quoted += QStringLiteral("\\u%1").arg(int(u), 4, 16, QChar(u'0'));
        } else {
            quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

// Tells one desktop about the saved bitmap; each step returns the user's message or empty.
class Teller {
public:
    Teller(const Wallpaper::CommandRunner& runner, QString desktopName, QString savedPath)
        : m_runner(runner), desktopName_(std::move(desktopName)), savedPath_(std::move(savedPath)) {
    }

    Wallpaper::CommandResult call(const QString& program, const QStringList& arguments) const {
        return m_runner(program, arguments);
    }

    // `label` names the step in a refusal ("gsettings set <schema> <key>").
    QString failure(const QString& program, const QString& label,
                    const Wallpaper::CommandResult& result) const {
        if (result.exitCode == -1)
            return missing(program);
        return QStringLiteral("%1 refused the new wallpaper: %2 failed with exit status %3. The "
                              "picture was saved as %4.")
            .arg(desktopName_, label, QString::number(result.exitCode), savedPath_);
    }

    QString missing(const QString& program) const {
        return QStringLiteral("%1 cannot be told about the new wallpaper: %2 could not be "
                              "started; is it installed? The picture was saved as %3.")
            .arg(desktopName_, program, savedPath_);
    }

    QString refusal(const QString& reason) const {
        return QStringLiteral("%1 cannot be told about the new wallpaper: %2 The picture was "
                              "saved as %3.")
            .arg(desktopName_, reason, savedPath_);
    }

    // Runs a step that must succeed.
    QString run(const QString& program, const QStringList& arguments, const QString& label) const {
        const Wallpaper::CommandResult result = call(program, arguments);
        return result.exitCode == 0 ? QString() : failure(program, label, result);
    }

private:
    const Wallpaper::CommandRunner& m_runner;
    QString desktopName_;
    QString savedPath_;
};

// GNOME, Cinnamon and MATE share one key layout and one set of option names.
QString tellGSettings(const Teller& teller, const QString& desktop, const QString& path,
                      Wallpaper::Style style) {
    const QString gsettings = QStringLiteral("gsettings");
    QString schema = QStringLiteral("org.gnome.desktop.background");
    QString pictureKey = QStringLiteral("picture-uri");
    // MATE keeps a plain file name, the others a URI; gsettings takes either unquoted, as a
    // value that does not parse as a GVariant text is taken as a string.
    QString picture = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (desktop == u"cinnamon") {
        schema = QStringLiteral("org.cinnamon.desktop.background");
    } else if (desktop == u"mate") {
        schema = QStringLiteral("org.mate.background");
        pictureKey = QStringLiteral("picture-filename");
        picture = path;
    }
    const QString set = QStringLiteral("set");
    const QString label = QStringLiteral("gsettings set %1 %2").arg(schema);

    if (QString message =
            teller.run(gsettings, {set, schema, pictureKey, picture}, label.arg(pictureKey));
        !message.isEmpty())
        return message;
    if (desktop == u"gnome") {
        // GNOME before 42 has no such key; its failure changes nothing on those versions.
        teller.call(gsettings, {set, schema, QStringLiteral("picture-uri-dark"), picture});
    }
    const QString options = style == Wallpaper::Style::Centered    ? QStringLiteral("centered")
                            : style == Wallpaper::Style::Stretched ? QStringLiteral("stretched")
                                                                   : QStringLiteral("wallpaper");
    const QString optionsKey = QStringLiteral("picture-options");
    return teller.run(gsettings, {set, schema, optionsKey, options}, label.arg(optionsKey));
}

QString tellPlasma(const Teller& teller, const QString& path, Wallpaper::Style style) {
    // FillMode takes Qt Quick's Image.fillMode: Stretch 0, Tile 3, Pad 6 (centred, unscaled).
    const int fillMode = style == Wallpaper::Style::Centered    ? 6
                         : style == Wallpaper::Style::Stretched ? 0
                                                                : 3;
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The bitmap keeps its name, and Plasma reloads the picture only when the Image value
    // changes, so it briefly points elsewhere first.
    const QString script =
        QStringLiteral(
            "var all = desktops();\n"
            "for (var i = 0; i < all.length; ++i) {\n"
            "    var d = all[i];\n"
            "    d.wallpaperPlugin = \"org.kde.image\";\n"
            "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
            "    d.writeConfig(\"FillMode\", %1);\n"
            "    d.writeConfig(\"Image\", \"file:///dev/null\");\n"
            "    d.writeConfig(\"Image\", %2);\n"
            "}\n")
            .arg(fillMode)
            .arg(javaScriptString(url));

    const QString service = QStringLiteral("org.kde.plasmashell");
    const QString object = QStringLiteral("/PlasmaShell");
    const QString method = QStringLiteral("org.kde.PlasmaShell.evaluateScript");
    struct Attempt {
        QString program;
        QStringList arguments;
    };
    const QStringList qdbusArguments{service, object, method, script};
    const Attempt attempts[] = {
        {QStringLiteral("qdbus6"), qdbusArguments},
        {QStringLiteral("qdbus-qt6"), qdbusArguments},
        {QStringLiteral("qdbus"), qdbusArguments},
        {QStringLiteral("dbus-send"),
         {QStringLiteral("--session"), QStringLiteral("--dest=") + service,
          QStringLiteral("--type=method_call"), QStringLiteral("--print-reply"), object, method,
          QStringLiteral("string:") + script}},
    };
    // A tool that starts may still be the wrong one (Debian's qdbus is a qtchooser wrapper
    // that fails without Qt 5's), so every failure moves on to the next tool; the script only
    // writes settings, so running it twice does no harm.
    QString firstRefusal;
    for (const Attempt& attempt : attempts) {
        const Wallpaper::CommandResult result = teller.call(attempt.program, attempt.arguments);
        if (result.exitCode == 0)
            return {};
        if (result.exitCode != -1 && firstRefusal.isEmpty())
            firstRefusal = teller.failure(attempt.program, attempt.program + u' ' + method, result);
    }
    if (!firstRefusal.isEmpty())
        return firstRefusal;
    return teller.refusal(QStringLiteral("none of qdbus6, qdbus-qt6, qdbus and dbus-send could be "
                                         "started; is one of them installed?"));
}

QString tellXfce(const Teller& teller, const QString& path, Wallpaper::Style style) {
    const QString xfconf = QStringLiteral("xfconf-query");
    const QStringList channel{QStringLiteral("-c"), QStringLiteral("xfce4-desktop")};
    const Wallpaper::CommandResult listing = teller.call(xfconf, channel + QStringList{"-l"});
    if (listing.exitCode != 0)
        return teller.failure(xfconf, QStringLiteral("xfconf-query -c xfce4-desktop -l"), listing);

    QStringList properties;
    for (const QString& line : QString::fromUtf8(listing.output).split(u'\n'))
        if (!line.trimmed().isEmpty())
            properties << line.trimmed();

    // XFCE numbers its styles: 1 centred, 2 tiled, 3 stretched.
    const QString styleValue = style == Wallpaper::Style::Centered    ? QStringLiteral("1")
                               : style == Wallpaper::Style::Stretched ? QStringLiteral("3")
                                                                      : QStringLiteral("2");
    const QString suffix = QStringLiteral("last-image");
    bool anyImage = false;
    // One property per monitor and workspace; a picture only on the first leaves the others.
    for (const QString& property : std::as_const(properties)) {
        if (!property.endsWith(u'/' + suffix))
            continue;
        anyImage = true;
        if (QString message = teller.run(xfconf, channel + QStringList{"-p", property, "-s", path},
                                         QStringLiteral("xfconf-query -p ") + property);
            !message.isEmpty())
            return message;
        const QString styleProperty =
            property.chopped(suffix.size()) + QStringLiteral("image-style");
        // xfconf-query refuses to set a property that does not exist unless told its type.
        const QStringList create =
            properties.contains(styleProperty) ? QStringList{} : QStringList{"-n", "-t", "int"};
        if (QString message = teller.run(xfconf,
                                         channel + QStringList{"-p", styleProperty} + create +
                                             QStringList{"-s", styleValue},
                                         QStringLiteral("xfconf-query -p ") + styleProperty);
            !message.isEmpty())
            return message;
    }
    if (!anyImage)
        return teller.refusal(
            QStringLiteral("xfconf-query lists no desktop background (no \"last-image\" "
                           "property in the xfce4-desktop channel)."));
    return {};
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write the wallpaper bitmap %1: %2").arg(path, reason);
}

} // namespace

Wallpaper::Wallpaper(CommandRunner runner, QProcessEnvironment environment)
    : m_runner(runner ? std::move(runner) : CommandRunner(&Wallpaper::runProgram)),
      m_environment(std::move(environment)) {}

Wallpaper::CommandResult Wallpaper::runProgram(const QString& program,
                                               const QStringList& arguments) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // The tools explain their refusals there; the terminal keeps them for whoever looks.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {kDidNotFinish, {}};
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return {kDidNotFinish, {}};
    return {process.exitCode(), process.readAllStandardOutput()};
}

QString Wallpaper::desktop() const {
    // Most specific first: the list names the desktop, the session only names how it started.
    for (const QString& entry :
         m_environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(u':')) {
        if (QString found = classify(entry); !found.isEmpty())
            return found;
    }
    // Some display managers give the session file's path rather than its name.
    const QString session = m_environment.value(QStringLiteral("DESKTOP_SESSION"));
    if (QString found = classify(QFileInfo(session).fileName()); !found.isEmpty())
        return found;
    if (m_environment.value(QStringLiteral("KDE_FULL_SESSION"))
            .compare(u"true", Qt::CaseInsensitive) == 0)
        return QStringLiteral("kde");
    return {};
}

QString Wallpaper::set(const QImage& picture, const QString& bitmapPath, Style style) {
    const QString path = QFileInfo(bitmapPath).absoluteFilePath();
    if (picture.isNull())
        return cannotWrite(path, QStringLiteral("there is no picture"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, file.errorString());
    // RGB888 makes Qt's writer produce the 24-bit bitmap every desktop reads; alpha is dropped.
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&file, "BMP")) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("the picture could not be encoded");
        file.cancelWriting();
        return cannotWrite(path, reason);
    }
    if (!file.commit())
        return cannotWrite(path, file.errorString());

    const QString found = desktop();
    if (found.isEmpty())
        return QStringLiteral("The desktop you are using cannot be told about a new wallpaper. "
                              "The picture was saved as %1.")
            .arg(path);

    const Teller teller(m_runner, displayName(found), path);
    if (found == u"kde")
        return tellPlasma(teller, path, style);
    if (found == u"xfce")
        return tellXfce(teller, path, style);
    return tellGSettings(teller, found, path, style);
}
