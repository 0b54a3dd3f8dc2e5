// Web pages with pictures shown in the main window: the time from selecting a page to its
// load finishing and the view painting it, for the first page (the engine starts cold) and the
// median of the ten pages after it.
//   xvfb-run -a build/release/bin/webpage_bench [runs]
// Each run is a process of its own, so that every first page starts the engine from nothing.
#include "app/form1.h"
#include "core/config/programpaths.h"
#include "viewers/web/webpanel.h"
#include "widgets/webviewholder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int LaterPages = 10;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Notes the paints of the web view's widgets, which Chromium's frames arrive through.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* view) : m_view(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            (watched == m_view || m_view->isAncestorOf(static_cast<QWidget*>(watched))))
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }
    int paints() const { return m_paints; }

private:
    QWidget* m_view;
    int m_paints = 0;
};

QString makePage(const QString& folder, int number) {
    QString body = QString("<h1>Page %1</h1>").arg(number);
    for (int picture = 0; picture < 4; ++picture) {
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(),
                         QColor::fromHsv((number * 40 + picture * 90) % 360, 200, 220));
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(picture));
        painter.end();
        const QString name = QString("picture %1-%2.png").arg(number).arg(picture);
        image.save(folder + '/' + name);
        body += QString("<p>Some text before the picture, long enough to wrap across the "
                        "width of the view and make a paragraph.</p><img src='%1'>")
                    .arg(QString(QUrl::toPercentEncoding(name)));
    }
    const QString path = QString("%1/page %2.html").arg(folder).arg(number);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(("<html><head><title>Page</title></head><body>" + body + "</body></html>").toUtf8());
    return path;
}

int child(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir pages;
    std::vector<QString> paths;
    for (int number = 0; number <= LaterPages; ++number)
        paths.push_back(makePage(pages.path(), number));

    const auto directory =
        lumetra::resolveProgramDirectory(QApplication::applicationDirPath().toStdString());
    TForm1 form(lumetra::ProgramPaths::under(directory), {QApplication::applicationFilePath()});
    form.RetainSettings = false;
    form.showMaximized();
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    std::unique_ptr<PaintWatch> watch;
    std::vector<double> times;
    for (const QString& path : paths) {
        QEventLoop loop;
        bool loaded = false;
        // The new page may paint before its load is reported finished: any paint since it was
        // selected counts.
        const int paintsBefore = watch ? watch->paints() : 0;
        QElapsedTimer timer;
        auto connection =
            QObject::connect(form.Panelbs, &WebPanel::pageLoaded, [&] { loaded = true; });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!watch && form.Panelbs->bs->existingView() != nullptr) {
                watch = std::make_unique<PaintWatch>(form.Panelbs->bs->existingView()->widget());
                app.installEventFilter(watch.get());
            }
            if (loaded && watch && watch->paints() > paintsBefore)
                loop.quit();
            if (timer.elapsed() > 20000)
                loop.exit(1);
        });
        timer.start();
        form.OpenPath(path);
        poll.start(0);
        if (loop.exec() != 0) {
            std::fprintf(stderr, "no load and paint of %s\n", qPrintable(path));
            return 1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        QObject::disconnect(connection);
    }
    std::printf("%.1f %.1f\n", times.front(),
                median(std::vector<double>(times.begin() + 1, times.end())));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::vector<double> cold;
    std::vector<double> later;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {"--child"});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            return 1;
        double first = 0;
        double rest = 0;
        if (std::sscanf(process.readAllStandardOutput().constData(), "%lf %lf", &first, &rest) != 2)
            return 1;
        std::printf("run %d: first_ms=%.1f later_median_ms=%.1f\n", run, first, rest);
        cold.push_back(first);
        later.push_back(rest);
    }
    std::printf("runs=%d first_page_median_ms=%.1f later_pages_median_ms=%.1f (goals 1500, 300)\n",
                runs, median(cold), median(later));
    return 0;
}
