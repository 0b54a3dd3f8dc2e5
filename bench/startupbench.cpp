// Start-up to first painted main window, over separate processes.
//   xvfb-run -a build/release/bin/startup_bench [runs]
// Each run starts this program again as a child that opens the main window over the shipped
// data (the program folder) and reports its first paint; the parent times the whole process
// start, Qt's loading included.
#include "app/form1.h"
#include "core/config/programpaths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            std::puts("painted");
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

int child(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto directory =
        lumetra::resolveProgramDirectory(QApplication::applicationDirPath().toStdString());
    TForm1 form(lumetra::ProgramPaths::under(directory), {QApplication::applicationFilePath()});
    form.RetainSettings = false;
    FirstPaint watcher;
    form.installEventFilter(&watcher);
    form.showMaximized();
    return app.exec();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(QCoreApplication::applicationFilePath(), {"--child"});
        bool painted = false;
        while (!painted && process.waitForReadyRead(10000))
            painted = process.readAllStandardOutput().contains("painted");
        const double ms = timer.nsecsElapsed() / 1e6;
        process.waitForFinished(10000);
        if (!painted) {
            std::fprintf(stderr, "run %d: no paint (%s)\n", run,
                         process.readAllStandardError().constData());
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("runs=%zu median_ms=%.1f min_ms=%.1f max_ms=%.1f\n", times.size(), median,
                times.front(), times.back());
    return 0;
}
