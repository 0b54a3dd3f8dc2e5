// lumetra-cli-pictures: the commands of lumetra-cli that need Qt's GUI libraries. lumetra-cli
// runs it with its own arguments, so the command line and the messages are lumetra-cli's.
#include "cli/executabledirectory.h"
#include "cli/pictures/decodecommand.h"
#include "cli/pictures/faxcommand.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <iostream>
#include <string>
#include <vector>

namespace {

QtMessageHandler defaultMessageHandler = nullptr;

// Without a session (cron, ssh, containers) Qt warns that XDG_RUNTIME_DIR is unset and picks a
// folder of its own, which is all a headless decode needs: that warning is noise to a script.
void dropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    defaultMessageHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || (arguments[0] != "decode" && arguments[0] != "fax")) {
        std::cerr << "lumetra-cli-pictures runs the picture commands of lumetra-cli; see "
                     "lumetra-cli --help\n";
        return 2;
    }
    // Qt finds its image plugins through the application object; metafile text needs the fonts
    // of a GUI application, which runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultMessageHandler = qInstallMessageHandler(dropRuntimeDirWarning);
    QGuiApplication application(argc, argv);
    // The plugins' own warnings about odd but readable files (qt.gui.imageio.jpeg, ...) would
    // garble the output.
    QLoggingCategory::setFilterRules("qt.gui.imageio*=false");
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    if (arguments[0] == "fax")
        return runFaxCommand(rest);
    return runDecodeCommand(executableDirectory(argv[0]), rest);
}
