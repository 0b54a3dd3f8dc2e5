#include "app/aboutbox.h"
#include "app/form1.h"
#include "core/config/programpaths.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumetra");

    try {
        const auto directory =
            lumetra::resolveProgramDirectory(QApplication::applicationDirPath().toStdString());
        TForm1 form1(lumetra::ProgramPaths::under(directory), QApplication::arguments());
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
