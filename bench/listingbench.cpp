// Lists a folder of N files (default 100,000) in the shell list and reports how long filling
// takes and the longest stall of the user-interface thread, measured by a 1 ms heartbeat.
//   listing_bench [N]
#include "heartbeat.h"
#include "widgets/shelllist.h"
#include "widgets/shelllistmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs action, waits for signal, then lets the views lay out and paint (their layout is
// deferred to the next paint) before reading the heartbeat.
template <typename Sender, typename Signal>
void measure(const char* phase, Heartbeat& heartbeat, Sender* sender, Signal signal,
             const std::function<void()>& action, int files) {
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 done = -1;
    auto connection = QObject::connect(sender, signal, [&] {
        done = clock.elapsed();
        loop.quit();
    });
    heartbeat.start();
    clock.start();
    action();
    if (done < 0)
        loop.exec();
    QObject::disconnect(connection);
    wait(1000);
    std::printf("phase=%s files=%d complete_ms=%lld longest_stall_ms=%lld\n", phase, files, done,
                heartbeat.longest());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir folder;
    const char* suffixes[] = {"txt", "jpg", "png", "log", "pdf", "mp3", "cpp"};
    for (int n = 0; n < files; ++n) {
        const QByteArray name = QFile::encodeName(folder.path()) + "/file" + QByteArray::number(n) +
                                '.' + suffixes[n % 7];
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) {
            std::perror(name.constData());
            return 1;
        }
        ::close(fd);
    }

    ShellList list;
    list.setViewStyle(ShellList::Details);
    list.resize(900, 700);
    list.show();
    wait(200);
    Heartbeat heartbeat;
    auto* model = list.findChild<ShellListModel*>();
    auto* details = list.findChild<QTreeView*>();

    measure(
        "fill", heartbeat, &list, &ShellList::fillComplete, [&] { list.setFolder(folder.path()); },
        files);
    list.selectRow(files / 2);
    measure(
        "sort_by_size", heartbeat, model, &QAbstractItemModel::modelReset,
        [&] { details->sortByColumn(1, Qt::DescendingOrder); }, files);
    measure(
        "refresh", heartbeat, &list, &ShellList::fillComplete, [&] { list.refresh(); }, files);
    measure(
        "masks", heartbeat, &list, &ShellList::fillComplete,
        [&] { list.setNameMasks("*.txt; *.log"); }, files);
    measure(
        "no_masks", heartbeat, &list, &ShellList::fillComplete,
        [&] { list.setNameMasks(QString()); }, files);
    measure(
        "list_style", heartbeat, &list, &ShellList::fillComplete,
        [&] {
            list.setViewStyle(ShellList::List);
            list.refresh();
        },
        files);
    measure(
        "large_icons", heartbeat, &list, &ShellList::fillComplete,
        [&] {
            list.setViewStyle(ShellList::LargeIcons);
            list.refresh();
        },
        files);
    return 0;
}
