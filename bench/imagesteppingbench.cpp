// Holding the Down key in a folder of large JPEGs: the longest stall of the user-interface
// thread while the list moves on at key-repeat speed, how many pictures were shown on the way,
// and how long the last one took after the key was let go.
//   xvfb-run -a build/release/bin/imagestepping_bench [files] [repeat_ms]
#include "app/form1.h"
#include "heartbeat.h"
#include "viewers/image/imagepanel.h"
#include "widgets/shelllist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool run(const QString& command) {
    return std::system(command.toLocal8Bit().constData()) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const int repeatMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 33;

    // One photo-like picture under many names: each name is a picture of its own to the viewer.
    QTemporaryDir home;
    QTemporaryDir folder;
    const QString binary = QApplication::applicationDirPath();
    const QString photo = folder.filePath("photo0000.jpg");
    if (!run("cp -r '" + binary + "/ini' '" + home.path() + "/'") ||
        !run("convert -size 4000x3000 plasma:fractal -quality 90 '" + photo + "'")) {
        std::fprintf(stderr, "cannot prepare the folder (needs ImageMagick's convert)\n");
        return 1;
    }
    for (int n = 1; n < files; ++n) {
        const QString name = folder.filePath(QString("photo%1.jpg").arg(n, 4, 10, QChar('0')));
        if (::link(QFile::encodeName(photo).constData(), QFile::encodeName(name).constData())) {
            std::perror("link");
            return 1;
        }
    }

    TForm1 form(lumetra::ProgramPaths::under(home.path().toStdString()),
                {QApplication::applicationFilePath()});
    form.RetainSettings = false;
    form.showMaximized();
    wait(500);
    form.OpenPath(photo);
    QEventLoop filled;
    QObject::connect(form.list, &ShellList::fillComplete, &filled, &QEventLoop::quit);
    if (form.list->itemCount() < files)
        filled.exec();
    form.list->selectRow(0);
    wait(1500);

    int shown = 0;
    QObject::connect(form.PanelImg, &ImagePanel::imageSettled, [&] { ++shown; });
    auto* view = form.list->findChild<QAbstractItemView*>();
    view->setFocus();
    Heartbeat heartbeat;
    heartbeat.start();
    for (int key = 1; key < files; ++key) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        wait(repeatMs);
    }
    QElapsedTimer last;
    last.start();
    while (form.PanelImg->isDecoding())
        wait(1);
    const qint64 lastMs = last.elapsed();
    wait(200);
    std::printf("files=%d repeat_ms=%d pictures_shown=%d longest_stall_ms=%lld "
                "last_picture_after_release_ms=%lld current=%s\n",
                files, repeatMs, shown, heartbeat.longest(), lastMs,
                qPrintable(QFileInfo(form.currentFile()).fileName()));
    return 0;
}
