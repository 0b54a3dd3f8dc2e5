// Opens a sparse file (default 4 GiB) in the hex editor, shows it, jumps to the end and paints,
// and reports the times and the memory used above the idle editor.
//   hexeditor_bench [size_in_MiB]
#include "widgets/hexeditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A field of /proc/self/status in kB: VmRSS is resident now, VmHWM the peak so far.
long statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double elapsedMs(const QElapsedTimer& clock) {
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long megabytes = argc > 1 ? std::atoll(argv[1]) : 4096;
    const qint64 size = megabytes << 20;

    QTemporaryDir dir;
    const QString path = dir.filePath("sparse.bin");
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0 || ::ftruncate(fd, size) != 0) {
        std::fprintf(stderr, "cannot make a sparse file of %lld bytes\n",
                     static_cast<long long>(size));
        return 1;
    }
    ::close(fd);

    HexEditor editor;
    editor.resize(800, 600);
    editor.show();
    QApplication::processEvents();
    editor.grab();
    const long idleKb = statusKb("VmRSS");

    QElapsedTimer clock;
    clock.start();
    const lumetra::Status opened = editor.open(path);
    editor.grab();
    const double openMs = elapsedMs(clock);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }

    clock.restart();
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&editor, &end);
    editor.grab();
    const double scrollEndMs = elapsedMs(clock);

    std::printf("size=%lld open_ms=%.2f scroll_end_ms=%.2f rss_idle_kb=%ld rss_after_kb=%ld "
                "peak_kb=%ld last_row=%lld\n",
                static_cast<long long>(size), openMs, scrollEndMs, idleKb, statusKb("VmRSS"),
                statusKb("VmHWM"), static_cast<long long>(editor.firstVisibleRow()));
    return 0;
}
