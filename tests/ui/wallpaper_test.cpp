#include "widgets/wallpaper.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <vector>

namespace {

using Style = Wallpaper::Style;

struct Call {
    QString program;
    QStringList arguments;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* os) {
    *os << call.program.toStdString();
    for (const QString& argument : call.arguments)
        *os << " [" << argument.toStdString() << "]";
}

// Stands in for the desktop's tools: records every call and answers from `answer`.
struct FakeTools {
    std::vector<Call> calls;
    // Two monitors as xfconf-query lists them; the second has never had its style set.
    QByteArray xfceListing = "/backdrop/screen0/monitorHDMI-1/workspace0/color-style\n"
                             "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                             "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
                             "/backdrop/screen0/monitorDP-2/workspace0/last-image\n"
                             "/backdrop/single-workspace-mode\n";
    std::function<int(const Call&)> exitCode = [](const Call&) { return 0; };

    Wallpaper::CommandRunner runner() {
        return [this](const QString& program, const QStringList& arguments) {
            calls.push_back({program, arguments});
            Wallpaper::CommandResult result{exitCode(calls.back()), {}};
            if (result.exitCode == 0 && program == "xfconf-query" && arguments.contains("-l"))
                result.output = xfceListing;
            return result;
        };
    }
};

QProcessEnvironment environment(const QString& currentDesktop, const QString& session = {},
                                const QString& kdeFullSession = {}) {
    QProcessEnvironment env;
    if (!currentDesktop.isEmpty())
        env.insert("XDG_CURRENT_DESKTOP", currentDesktop);
    if (!session.isEmpty())
        env.insert("DESKTOP_SESSION", session);
    if (!kdeFullSession.isEmpty())
        env.insert("KDE_FULL_SESSION", kdeFullSession);
    return env;
}

QImage filled(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The string literals of a script, unescaped, and the code around them with each literal
// replaced by S: a file name that breaks out of its literal changes both.
struct ScriptParts {
    QString skeleton;
    QStringList literals;
};

ScriptParts splitScript(const QString& script) {
    ScriptParts parts;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar quote = script[i];
        if (quote != u'"' && quote != u'\'') {
            parts.skeleton += quote;
            continue;
        }
        QString literal;
        qsizetype j = i + 1;
        for (; j < script.size() && script[j] != quote; ++j) {
            if (script[j] == u'\n') {
                ADD_FAILURE() << "line break inside a literal";
            } else if (script[j] == u'\\' && j + 1 < script.size()) {
                ++j;
                if (script[j] == u'u') {
                    literal += QChar(script.mid(j + 1, 4).toUShort(nullptr, 16));
                    j += 4;
                } else {
                    literal += script[j];
                }
            } else {
                literal += script[j];
            }
        }
        EXPECT_LT(j, script.size()) << "unterminated literal";
        parts.literals << literal;
        parts.skeleton += u'S';
        i = j;
    }
    return parts;
}

// Empty `parts`: success. Otherwise every part is in the message, and so is where the bitmap
// stays.
void expectMessage(const QString& message, const std::vector<const char*>& parts,
                   const QString& savedPath) {
    if (parts.empty()) {
        EXPECT_EQ(message.toStdString(), "");
        return;
    }
    for (const char* part : parts)
        EXPECT_TRUE(message.contains(part)) << message.toStdString();
    EXPECT_TRUE(message.contains(savedPath)) << message.toStdString();
}

class WallpaperTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString set(const QString& desktop, Style style, const QString& path) {
        Wallpaper wallpaper(tools.runner(), environment(desktop));
        return wallpaper.set(filled(6, 4, Qt::red), path, style);
    }

    QTemporaryDir dir;
    QString path = dir.path() + "/wallpaperfromvistrel2.bmp";
    QString url = "file://" + path;
    FakeTools tools;
};

TEST(WallpaperDesktop, DetectedFromTheEnvironment) {
    struct Case {
        const char* currentDesktop;
        const char* session;
        const char* kdeFullSession;
        const char* expected;
    };
    const Case cases[] = {
        {"GNOME", "", "", "gnome"},
        {"ubuntu:GNOME", "", "", "gnome"},
        {"GNOME-Flashback:GNOME", "", "", "gnome"},
        {"Unity:Unity7:ubuntu", "", "", "gnome"},
        {"Budgie:GNOME", "", "", "gnome"},
        {"Pantheon", "", "", "gnome"},
        {"X-Cinnamon", "", "", "cinnamon"},
        {"MATE", "", "", "mate"},
        {"KDE", "", "", "kde"},
        {"XFCE", "", "", "xfce"},
        {"xfce", "", "", "xfce"},
        // The first desktop the list knows decides.
        {"LXQt:KDE", "", "", "kde"},
        {"", "gnome-xorg", "", "gnome"},
        {"", "cinnamon2d", "", "cinnamon"},
        {"", "mate", "", "mate"},
        {"", "plasmawayland", "", "kde"},
        {"", "/usr/share/xsessions/plasma", "", "kde"},
        {"", "xubuntu", "", "xfce"},
        {"", "", "true", "kde"},
        // Names that only look alike.
        {"LXQt", "lubuntu", "", ""},
        {"", "ubuntustudio-wayland", "", ""},
        {"GNOMEish", "", "false", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currentDesktop) + " / " + c.session + " / " + c.kdeFullSession);
        const Wallpaper wallpaper({}, environment(c.currentDesktop, c.session, c.kdeFullSession));
        EXPECT_EQ(wallpaper.desktop().toStdString(), c.expected);
    }
}

TEST_F(WallpaperTest, TellsEachDesktopInItsOwnTerms) {
    struct Case {
        const char* desktop;
        Style style;
        std::vector<Call> expected; // @URL and @PATH stand for the bitmap
    };
    const QString gnome = "org.gnome.desktop.background";
    const QString cinnamon = "org.cinnamon.desktop.background";
    const QString hdmi = "/backdrop/screen0/monitorHDMI-1/workspace0/";
    const QString dp = "/backdrop/screen0/monitorDP-2/workspace0/";
    const QStringList channel{"-c", "xfce4-desktop"};
    const auto xfce = [&](const QString& style) {
        return std::vector<Call>{
            {"xfconf-query", channel + QStringList{"-l"}},
            {"xfconf-query", channel + QStringList{"-p", hdmi + "last-image", "-s", "@PATH"}},
            {"xfconf-query", channel + QStringList{"-p", hdmi + "image-style", "-s", style}},
            {"xfconf-query", channel + QStringList{"-p", dp + "last-image", "-s", "@PATH"}},
            {"xfconf-query",
             channel + QStringList{"-p", dp + "image-style", "-n", "-t", "int", "-s", style}},
        };
    };
    const auto gnomeCalls = [&](const QString& options) {
        return std::vector<Call>{
            {"gsettings", {"set", gnome, "picture-uri", "@URL"}},
            {"gsettings", {"set", gnome, "picture-uri-dark", "@URL"}},
            {"gsettings", {"set", gnome, "picture-options", options}},
        };
    };
    const Case cases[] = {
        {"ubuntu:GNOME", Style::Centered, gnomeCalls("centered")},
        {"GNOME", Style::Stretched, gnomeCalls("stretched")},
        {"Budgie:GNOME", Style::Tiled, gnomeCalls("wallpaper")},
        {"X-Cinnamon",
         Style::Tiled,
         {{"gsettings", {"set", cinnamon, "picture-uri", "@URL"}},
          {"gsettings", {"set", cinnamon, "picture-options", "wallpaper"}}}},
        {"X-Cinnamon",
         Style::Stretched,
         {{"gsettings", {"set", cinnamon, "picture-uri", "@URL"}},
          {"gsettings", {"set", cinnamon, "picture-options", "stretched"}}}},
        {"MATE",
         Style::Centered,
         {{"gsettings", {"set", "org.mate.background", "picture-filename", "@PATH"}},
          {"gsettings", {"set", "org.mate.background", "picture-options", "centered"}}}},
        {"XFCE", Style::Centered, xfce("1")},
        {"XFCE", Style::Stretched, xfce("3")},
        {"XFCE", Style::Tiled, xfce("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " style " + std::to_string(int(c.style)));
        tools.calls.clear();
        EXPECT_EQ(set(c.desktop, c.style, path).toStdString(), "");
        std::vector<Call> expected = c.expected;
        for (Call& call : expected)
            call.arguments.replaceInStrings("@URL", url).replaceInStrings("@PATH", path);
        EXPECT_EQ(tools.calls, expected);
    }
}

TEST_F(WallpaperTest, PlasmaScriptSetsTheImageAndFillModeOnEveryDesktop) {
    struct Case {
        Style style;
        const char* fillMode;
    };
    // Qt Quick's Image.fillMode: Pad shows the picture unscaled in the middle.
    const Case cases[] = {{Style::Centered, "6"}, {Style::Stretched, "0"}, {Style::Tiled, "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fillMode);
        tools.calls.clear();
        EXPECT_EQ(set("KDE", c.style, path).toStdString(), "");
        ASSERT_EQ(tools.calls.size(), 1u);
        const QStringList& arguments = tools.calls[0].arguments;
        EXPECT_EQ(tools.calls[0].program, "qdbus6");
        ASSERT_EQ(arguments.size(), 4);
        EXPECT_EQ(arguments.mid(0, 3), (QStringList{"org.kde.plasmashell", "/PlasmaShell",
                                                    "org.kde.PlasmaShell.evaluateScript"}));
        const ScriptParts script = splitScript(arguments[3]);
        // The image is pointed elsewhere first: Plasma reloads only a changed value.
        EXPECT_EQ(script.literals.join(" | ").toStdString(),
                  "org.kde.image | Wallpaper | org.kde.image | General | FillMode | Image | "
                  "file:///dev/null | Image | " +
                      url.toStdString());
        SCOPED_TRACE(script.skeleton.toStdString());
        EXPECT_TRUE(script.skeleton.contains("desktops()"));
        EXPECT_TRUE(script.skeleton.contains("d.wallpaperPlugin = S;"));
        EXPECT_TRUE(script.skeleton.contains("d.currentConfigGroup = [S, S, S];"));
        EXPECT_TRUE(script.skeleton.contains(QString("d.writeConfig(S, %1);").arg(c.fillMode)));
        EXPECT_TRUE(script.skeleton.endsWith("d.writeConfig(S, S);\n}\n"));
    }
}

TEST_F(WallpaperTest, PlasmaScriptKeepsQuotesAndBackslashesOfTheFolderInsideTheLiteral) {
    const QString folder = R"(it's "q" \ x)";
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    const QString oddPath = dir.path() + '/' + folder + "/wallpaperfromvistrel2.bmp";

    EXPECT_EQ(set("KDE", Style::Centered, oddPath).toStdString(), "");
    ASSERT_EQ(tools.calls.size(), 1u);
    const ScriptParts script = splitScript(tools.calls[0].arguments.value(3));
    ASSERT_EQ(script.literals.size(), 9) << script.literals.join(" | ").toStdString();
    EXPECT_EQ(script.literals.last().toStdString(),
              ("file://" + dir.path() + "/it's%20%22q%22%20%5C%20x/wallpaperfromvistrel2.bmp")
                  .toStdString());
    EXPECT_FALSE(script.skeleton.contains(dir.path()));
    EXPECT_TRUE(QFile::exists(oddPath));
}

TEST_F(WallpaperTest, PlasmaFallsBackThroughTheDBusTools) {
    struct Case {
        const char* name;
        std::map<QString, int> exitCodes; // programs not listed are missing
        std::vector<QString> expectedPrograms;
        std::vector<const char*> messageParts; // none: success
    };
    const Case cases[] = {
        {"qdbus only", {{"qdbus", 0}}, {"qdbus6", "qdbus-qt6", "qdbus"}, {}},
        {"dbus-send only", {{"dbus-send", 0}}, {"qdbus6", "qdbus-qt6", "qdbus", "dbus-send"}, {}},
        // Debian's qdbus wrapper starts, then fails without Qt 5's qdbus.
        {"wrapper fails",
         {{"qdbus", 1}, {"dbus-send", 0}},
         {"qdbus6", "qdbus-qt6", "qdbus", "dbus-send"},
         {}},
        {"no tool",
         {},
         {"qdbus6", "qdbus-qt6", "qdbus", "dbus-send"},
         {"KDE Plasma", "qdbus6", "dbus-send", "could be started"}},
        {"refused",
         {{"qdbus6", 2}, {"qdbus", 1}},
         {"qdbus6", "qdbus-qt6", "qdbus", "dbus-send"},
         {"KDE Plasma refused", "qdbus6", "exit status 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools.calls.clear();
        tools.exitCode = [&](const Call& call) {
            const auto found = c.exitCodes.find(call.program);
            return found == c.exitCodes.end() ? -1 : found->second;
        };
        const QString message = set("KDE", Style::Tiled, path);
        std::vector<QString> programs;
        for (const Call& call : tools.calls)
            programs.push_back(call.program);
        EXPECT_EQ(programs, c.expectedPrograms);
        expectMessage(message, c.messageParts, path);
    }
    // dbus-send carries the same script as the qdbus tools.
    const Call& dbusSend = tools.calls.back();
    ASSERT_EQ(dbusSend.program, "dbus-send");
    EXPECT_EQ(dbusSend.arguments,
              (QStringList{"--session", "--dest=org.kde.plasmashell", "--type=method_call",
                           "--print-reply", "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                           "string:" + tools.calls[0].arguments.value(3)}));
}

TEST_F(WallpaperTest, FailingToolIsReportedAndStopsTheRest) {
    struct Case {
        const char* desktop;
        const char* failingArgument; // the call that fails carries it; empty: the first call
        int exitCode;
        QByteArray xfceListing;
        size_t expectedCalls;
        std::vector<const char*> messageParts; // none: success
    };
    const QByteArray twoMonitors = FakeTools().xfceListing;
    const Case cases[] = {
        {"GNOME", "", -1, {}, 1, {"GNOME", "gsettings", "could not be started"}},
        // Only GNOME 42 and later have the dark key.
        {"GNOME", "picture-uri-dark", 1, {}, 3, {}},
        {"GNOME", "picture-options", 1, {}, 3, {"GNOME refused", "picture-options", "status 1"}},
        {"X-Cinnamon", "picture-uri", 1, {}, 1, {"Cinnamon refused", "picture-uri"}},
        {"MATE", "picture-filename", 4, {}, 1, {"MATE refused", "picture-filename", "status 4"}},
        {"XFCE", "", -1, twoMonitors, 1, {"XFCE", "xfconf-query", "could not be started"}},
        {"XFCE", "", 0, "/backdrop/single-workspace-mode\n", 1, {"XFCE", "last-image"}},
        {"XFCE",
         "/backdrop/screen0/monitorHDMI-1/workspace0/image-style",
         1,
         twoMonitors,
         3,
         {"XFCE refused", "monitorHDMI-1/workspace0/image-style"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.failingArgument);
        tools.calls.clear();
        tools.xfceListing = c.xfceListing;
        tools.exitCode = [&](const Call& call) {
            const bool failing = *c.failingArgument == '\0'
                                     ? tools.calls.size() == 1
                                     : call.arguments.contains(c.failingArgument);
            return failing ? c.exitCode : 0;
        };
        const QString message = set(c.desktop, Style::Centered, path);
        EXPECT_EQ(tools.calls.size(), c.expectedCalls);
        expectMessage(message, c.messageParts, path);
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST_F(WallpaperTest, UnknownDesktopKeepsTheBitmapAndSaysWhere) {
    Wallpaper wallpaper(tools.runner(), environment("LXQt", "lxqt"));
    EXPECT_EQ(wallpaper.set(filled(3, 2, Qt::green), path, Style::Centered),
              "The desktop you are using cannot be told about a new wallpaper. The picture was "
              "saved as " +
                  path + ".");
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(QImage(path).size(), QSize(3, 2));
}

TEST_F(WallpaperTest, BitmapIsA24BitBmpOfThePictureAndIsReplaced) {
    struct Case {
        QImage picture;
        QColor expected;
    };
    const Case cases[] = {
        {filled(7, 5, QColor(200, 30, 40)), QColor(200, 30, 40)},
        {filled(3, 9, QColor(10, 20, 250)), QColor(10, 20, 250)},
    };
    Wallpaper wallpaper(tools.runner(), environment("GNOME"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(wallpaper.set(c.picture, path, Style::Stretched).toStdString(), "");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 30);
        EXPECT_EQ(bytes.left(2), "BM");
        EXPECT_EQ(quint8(bytes[28]) | quint8(bytes[29]) << 8, 24); // bits per pixel
        const QImage written = QImage::fromData(bytes, "BMP");
        EXPECT_EQ(written.size(), c.picture.size());
        EXPECT_EQ(written.pixelColor(written.width() - 1, 0), c.expected);
        // QSaveFile renamed its temporary file into place.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"wallpaperfromvistrel2.bmp"});
    }
}

TEST_F(WallpaperTest, UnwritableBitmapIsReportedAndNoDesktopIsTold) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.bmp"));
    struct Case {
        const char* name;
        QString target;
        QImage picture;
    };
    const Case cases[] = {
        {"missing folder", dir.path() + "/missing/wallpaperfromvistrel2.bmp",
         filled(4, 4, Qt::red)},
        {"folder as target", dir.path() + "/taken.bmp", filled(4, 4, Qt::red)},
        {"no picture", path, QImage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools.calls.clear();
        Wallpaper wallpaper(tools.runner(), environment("GNOME"));
        const QString message = wallpaper.set(c.picture, c.target, Style::Centered);
        const QString prefix = "Cannot write the wallpaper bitmap " + c.target + ": ";
        EXPECT_TRUE(message.startsWith(prefix)) << message.toStdString();
        EXPECT_GT(message.size(), prefix.size()) << "no reason given";
        EXPECT_TRUE(tools.calls.empty());
        EXPECT_FALSE(QFileInfo(c.target).isFile());
    }
    EXPECT_TRUE(QFileInfo(dir.path() + "/taken.bmp").isDir());
}

TEST(WallpaperRunProgram, PassesArgumentsVerbatimAndReportsStatus) {
    const Wallpaper::CommandResult printed =
        Wallpaper::runProgram("printf", {"%s|", "a b", "$HOME;x", "'q'"});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.output, "a b|$HOME;x|'q'|");
    EXPECT_EQ(Wallpaper::runProgram("false", {}).exitCode, 1);
    EXPECT_EQ(Wallpaper::runProgram("lumetra-no-such-tool", {}).exitCode, -1);
}

} // namespace
