// Thumbnails of the shell list:
//   build/thumbsrel/bin/thumbnail_bench [PICTURES [FOLDER]]
// (vipsthumbnail comes with Debian's libvips-tools; without it that figure is left out.)
// 1. Cold cache: PICTURES JPEGs of 4000 × 3000 (default 500, photo-like, written once into a
//    temporary folder) thumbnailed into the large (256-pixel) cache through the list's worker
//    pool, against `vipsthumbnail -s 256` over the same files in one process, pictures/s of each.
// 2. A folder of 1,000 pictures whose thumbnails are cached: time from setting the folder of a
//    list in the thumbnail style until every thumbnail on screen is shown.
// 3. The longest stall of the user-interface thread while the list makes the thumbnails of the
//    JPEGs (cache cold) and the view scrolls a step every 40 ms.
// FOLDER keeps the generated JPEGs between runs (they take minutes to write).
#include "core/config/linefile.h"
#include "core/dispatch/filetypetable.h"
#include "heartbeat.h"
#include "imagebench.h"
#include "widgets/shelllist.h"
#include "widgets/thumbnailcache.h"
#include "widgets/thumbnailqueue.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// User and system time of this process (or of its finished children), in seconds: on a busy
// machine the wall clock says more about the other processes.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

lumetra::FileTypeTable fileTypes() {
    const auto lines = lumetra::readLineFile(LUMETRA_DATA_DIR "/ini/filetypes.txt");
    return lines ? lumetra::FileTypeTable(*lines) : lumetra::FileTypeTable();
}

// A handful of different pictures, each written under many names: every file is decoded in
// full all the same, and writing 500 distinct 12-megapixel JPEGs would take most of the run.
QStringList writeJpegs(const QString& folder, int count, QSize size) {
    QStringList names;
    constexpr int distinct = 8;
    QList<QByteArray> encoded;
    for (int i = 0; i < distinct && i < count; ++i) {
        const QString sample = folder + "/sample.jpg";
        imagebench::photoLike(size.width(), size.height(), unsigned(i + 1))
            .save(sample, "jpeg", 90);
        QFile file(sample);
        file.open(QIODevice::ReadOnly);
        encoded.append(file.readAll());
        QFile::remove(sample);
    }
    for (int i = 0; i < count; ++i) {
        const QString name = QString("photo%1.jpg").arg(i, 4, 10, QChar('0'));
        QFile file(folder + u'/' + name);
        if (!file.exists()) {
            file.open(QIODevice::WriteOnly);
            file.write(encoded.at(i % encoded.size()));
        }
        names.append(name);
    }
    return names;
}

// Sleeps until events arrive: the overload with a time limit drops WaitForMoreEvents and would
// spin, taking a core from the workers it measures.
void waitFor(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double coldCache(const QString& folder, const QStringList& names, const QString& cacheRoot) {
    ThumbnailQueue queue;
    queue.setFileTypeTable(fileTypes());
    queue.setCache(ThumbnailCache(cacheRoot));
    queue.setPixels(256);
    bool finished = false;
    int made = 0;
    QObject::connect(
        &queue, &ThumbnailQueue::thumbnailReady,
        [&](auto&&, auto&&, qint64, const QImage& image, bool) { made += image.isNull() ? 0 : 1; });
    QObject::connect(&queue, &ThumbnailQueue::finished, [&] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    queue.start(folder, names);
    waitFor([&] { return finished; });
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (made != names.size())
        std::printf("  only %d of %lld thumbnails were made\n", made,
                    static_cast<long long>(names.size()));
    return seconds;
}

// The rows whose cells show in the viewport.
QSet<int> rowsOnScreen(QListView* view) {
    QSet<int> rows;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->viewport()->rect().intersects(view->visualRect(view->model()->index(row, 0))))
            rows.insert(row);
    }
    return rows;
}

// Milliseconds from setting the folder until every row on screen has had its thumbnail.
double cachedFolder(const QString& folder) {
    ShellList list;
    list.setFileTypeTable(fileTypes());
    list.setViewStyle(ShellList::Thumbnails);
    list.resize(1200, 800);
    list.show();
    auto* view = list.findChild<QListView*>();
    QSet<int> shown;
    QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& top, const QModelIndex&, const QList<int>& roles) {
                         if (roles.contains(Qt::DecorationRole))
                             shown.insert(top.row());
                     });
    bool filled = false;
    QObject::connect(&list, &ShellList::fillComplete, [&] { filled = true; });
    QElapsedTimer clock;
    clock.start();
    list.setFolder(folder);
    waitFor([&] {
        if (!filled)
            return false;
        const QSet<int> wanted = rowsOnScreen(view);
        return !wanted.isEmpty() && shown.contains(wanted);
    });
    return clock.nsecsElapsed() / 1e6;
}

// The longest stall of the user-interface thread while the list shows the folder in that style
// and scrolls, until its thumbnails (if any) are made; without thumbnails, for 10 s.
qint64 longestStall(const QString& folder, ShellList::ViewStyle style) {
    ShellList list;
    list.setFileTypeTable(fileTypes());
    list.setViewStyle(style);
    list.resize(1200, 800);
    list.show();
    auto* view = list.findChild<QListView*>();
    QTimer scroller;
    scroller.setInterval(40);
    QObject::connect(&scroller, &QTimer::timeout, [view] {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() >= bar->maximum() ? 0 : bar->value() + 60);
    });
    Heartbeat heartbeat;
    bool filled = false;
    QObject::connect(&list, &ShellList::fillComplete, [&] { filled = true; });
    heartbeat.start();
    scroller.start();
    list.setFolder(folder);
    QElapsedTimer clock;
    clock.start();
    waitFor([&] {
        return filled && (style == ShellList::Thumbnails ? !list.isMakingThumbnails()
                                                         : clock.elapsed() > 10000);
    });
    return heartbeat.longest();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir work;
    qputenv("XDG_CACHE_HOME", (work.path() + "/cache").toLocal8Bit());
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const QString jpegs = argc > 2 ? QString::fromLocal8Bit(argv[2]) : work.path() + "/jpegs";
    if (count <= 0 || !QDir().mkpath(jpegs)) {
        std::printf("usage: thumbnail_bench [PICTURES [FOLDER]]\n");
        return 1;
    }
    std::printf("writing %d JPEGs of 4000 x 3000 into %s\n", count, qPrintable(jpegs));
    std::fflush(stdout);
    const QStringList names = writeJpegs(jpegs, count, {4000, 3000});
    qint64 bytes = 0;
    for (const QString& name : names)
        bytes += QFileInfo(jpegs + u'/' + name).size();
    std::printf("%lld files, %.1f MB on average; %d threads\n",
                static_cast<long long>(names.size()), double(bytes) / names.size() / 1e6,
                QThread::idealThreadCount());
    // Both read the files from the page cache.
    for (const QString& name : names) {
        QFile file(jpegs + u'/' + name);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }

    // Qt's JPEG plugin passes a scaled size on to libjpeg, which then computes only the
    // coefficients that size needs: the scaled decode must be several times faster.
    {
        imagebench::Samples full, eighth;
        for (int run = 0; run < 5; ++run) {
            auto start = std::chrono::steady_clock::now();
            QImageReader(jpegs + "/photo0000.jpg").read();
            full.add(imagebench::millisecondsSince(start));
            start = std::chrono::steady_clock::now();
            QImageReader reader(jpegs + "/photo0000.jpg");
            reader.setScaledSize(QSize(500, 375));
            reader.read();
            eighth.add(imagebench::millisecondsSince(start));
        }
        std::printf("one JPEG through QImageReader: full size %.1f ms, scaled to 1/8 %.1f ms\n",
                    full.median(), eighth.median());
    }
    // Ten rounds, each ours then vipsthumbnail on a tenth of the files, so that both meet the
    // same load of a shared machine.
    const QString vips = imagebench::findTool({"/usr/bin/vipsthumbnail", "vipsthumbnail"});
    const QString out = work.path() + "/vips";
    QDir().mkpath(out);
    double ours = 0, ourCpu = 0, theirs = 0, theirCpu = 0;
    constexpr int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        const qsizetype first = names.size() * round / rounds;
        const QStringList part = names.mid(first, names.size() * (round + 1) / rounds - first);
        const double ourStart = cpuSeconds(RUSAGE_SELF);
        ours += coldCache(jpegs, part, work.path() + "/cold");
        ourCpu += cpuSeconds(RUSAGE_SELF) - ourStart;
        if (vips.isEmpty() || theirs < 0)
            continue;
        QStringList command = {vips, "-s", "256", "-o", out + "/%s.jpg"};
        for (const QString& name : part)
            command.append(jpegs + u'/' + name);
        const double theirStart = cpuSeconds(RUSAGE_CHILDREN);
        const double seconds = imagebench::timeProgram(command) / 1000;
        theirs = seconds > 0 ? theirs + seconds : -1;
        theirCpu += cpuSeconds(RUSAGE_CHILDREN) - theirStart;
    }
    std::printf("cold cache, large thumbnails (wall clock; CPU time per picture)\n");
    std::printf("  lumetra (worker pool)        %7.2f s  %6.1f pictures/s  %6.1f ms CPU\n", ours,
                names.size() / ours, ourCpu / names.size() * 1e3);
    if (vips.isEmpty()) {
        std::printf("  vipsthumbnail                not installed (libvips-tools)\n");
    } else if (theirs < 0) {
        std::printf("  vipsthumbnail -s 256         failed\n");
    } else {
        std::printf("  vipsthumbnail -s 256         %7.2f s  %6.1f pictures/s  %6.1f ms CPU\n",
                    theirs, names.size() / theirs, theirCpu / names.size() * 1e3);
        std::printf("  lumetra / vipsthumbnail      %7.2f x wall clock, %.2f x CPU\n",
                    theirs / ours, theirCpu / ourCpu);
    }
    std::fflush(stdout);

    // 1,000 pictures of 640 × 480 with their thumbnails in the user's cache.
    const QString cached = work.path() + "/cached";
    QDir().mkpath(cached);
    QStringList small;
    const QImage picture = imagebench::photoLike(640, 480, 7);
    for (int i = 0; i < 1000; ++i) {
        small.append(QString("picture%1.jpg").arg(i, 4, 10, QChar('0')));
        picture.save(cached + u'/' + small.last(), "jpeg", 85);
    }
    {
        ThumbnailQueue queue;
        queue.setFileTypeTable(fileTypes());
        queue.setPixels(96);
        bool finished = false;
        QObject::connect(&queue, &ThumbnailQueue::finished, [&] { finished = true; });
        queue.start(cached, small);
        waitFor([&] { return finished; });
    }
    imagebench::Samples times;
    for (int run = 0; run < 5; ++run)
        times.add(cachedFolder(cached));
    std::printf(
        "1,000 cached pictures: every thumbnail on screen shown after %.1f ms (median of 5)\n",
        times.median());
    std::fflush(stdout);

    // The same scrolling without thumbnails tells what the machine's load alone costs.
    const qint64 alone = longestStall(jpegs, ShellList::LargeIcons);
    const qint64 stall = longestStall(jpegs, ShellList::Thumbnails);
    std::printf("longest user-interface stall while %lld thumbnails are made and the view "
                "scrolls: %lld ms (large icons, no thumbnails: %lld ms)\n",
                static_cast<long long>(names.size()), static_cast<long long>(stall),
                static_cast<long long>(alone));
    return 0;
}
