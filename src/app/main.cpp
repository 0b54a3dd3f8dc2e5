#include "app/aboutbox.h"
#include "app/form1.h"
#include "core/config/programpaths.h"
#include "loaders/localpath.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumetra");
    // Outside a desktop session Qt knows no icon theme; the toolbars then fall back to
    // GNOME's, which carries every icon they ask for.
    QIcon::setFallbackThemeName("Adwaita");

    // From argv itself, after Qt took its own options out: QApplication::arguments() decodes
    // the bytes and loses a file name that is not UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fromLocalPath(argv[i]);

    try {
        const auto directory =
            lumetra::resolveProgramDirectory(QApplication::applicationDirPath().toStdString());
        TForm1 form1(lumetra::ProgramPaths::under(directory), arguments);
        TfrmAbout about(&form1);
        form1.setAboutBox(&about);
        form1.showMaximized();
        return app.exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "Lumetra", QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, "Lumetra", QString());
    }
    return 0;
}
