/*
 * Runs a transfer on a QThread while the GUI thread waits in a local event loop, so the window
 * keeps repainting. An application-wide event filter meanwhile drops user input that is not aimed
 * at the progress dialog. A 100 ms timer reads the progress counters, which both threads share,
 * and fills in the dialog once half a second has passed. Cancel only sets the shared flag. Results
 * are tallied only after the thread has been joined.
 */
#include "app/filetransfer.h"

#include "core/fileops/transferfiles.h"
#include "loaders/localpath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <vector>

namespace {

// While the worker runs, user input reaches only the progress dialog.
class InputGate : public QObject {
public:
    // Installed on the application, the filter sees every object's events before they are
    // delivered. The destructor removes it, so blocking lasts exactly as long as the gate's scope.
    explicit InputGate(const QWidget* open) : m_open(open) { qApp->installEventFilter(this); }
    ~InputGate() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            // Returning true swallows the event. Only the input types listed here are filtered, so
            // paint and timer events still get through.
            return !reachesOpenWidget(watched);
        default:
            return false;
        }
    }

private:
    // Input comes to a window first, then to the widget in it.
    bool reachesOpenWidget(const QObject* watched) const {
        // While the dialog is hidden, during the first half second, all listed input is dropped.
        if (!m_open->isVisible())
            return false;
        if (const auto* widget = qobject_cast<const QWidget*>(watched))
            return widget->window() == m_open;
        // A click reaches the dialog's native window before its widgets. Without this case the
        // dialog's own buttons could never be pressed.
        return watched == static_cast<const QObject*>(m_open->windowHandle());
    }

    const QWidget* m_open;
};

QString megabytes(qint64 bytes) {
    // Decimal megabytes, one decimal place: 1234567 bytes gives "1.2 MB".
    return QString::number(double(bytes) / 1e6, 'f', 1) + " MB";
}

} // namespace

FileTransferOutcome runFileTransfer(QWidget* window, const QStringList& paths,
                                    const QString& target, bool move) {
    FileTransferOutcome outcome;
    lumetra::TransferProgress progress;
    std::vector<std::filesystem::path> sources;
    for (const QString& path : paths)
        sources.push_back(localPath(path));
    // Written by the worker only, read once it has finished.
    std::vector<lumetra::TransferResult> results;
    // The lambda captures locals by reference. This is sound only because worker->wait() below
    // returns before any of them go out of scope.
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { results = lumetra::transferFiles(sources, localPath(target), move, progress); }));

    QProgressDialog dialog(window);
    dialog.setWindowTitle(move ? "Moving files" : "Copying files");
    dialog.setWindowModality(Qt::WindowModal);
    // The dialog neither resets nor closes on reaching its maximum. It stays hidden until the
    // ticker decides to show it.
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, 1000);
    dialog.hide();
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { progress.cancel = true; });

    QElapsedTimer clock;
    clock.start();
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Transfers that finish within 500 ms never show a dialog.
        if (clock.elapsed() < 500)
            return;
        const qint64 total = qint64(progress.totalBytes);
        const qint64 done = qint64(progress.bytesDone);
        QString text = QString("%1 file %2 of %3\n%4 of %5")
                           .arg(move ? "Moving" : "Copying")
                           .arg(progress.filesStarted.load())
                           .arg(paths.size())
                           .arg(megabytes(done), megabytes(total));
        if (done > 0 && total > done) {
            // Multiplying before dividing keeps integer precision. For example, 2000 ms elapsed
            // with 25 of 100 MB done gives 2000 × 75 / 25 / 1000 = 6 s. A result of 0 reads as
            // less than a second.
            const qint64 left = clock.elapsed() * (total - done) / done / 1000;
            text += left > 0 ? QString(", about %1 s left").arg(left)
                             : QString(", less than a second left");
        }
        dialog.setLabelText(text);
        // The value is scaled to the 0–1000 range: 25 of 100 MB gives 250. A total of zero gives 0
        // rather than dividing by zero.
        dialog.setValue(total > 0 ? int(done * 1000 / total) : 0);
        if (!dialog.isVisible())
            dialog.show();
    });

    const InputGate gate(&dialog);
    QEventLoop loop;
    // The connection is made before start(), so a worker that finishes at once still ends the
    // loop.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    ticker.start();
    worker->start();
    loop.exec();
    // Once the loop has quit, wait() makes sure the thread has fully ended and its write to
    // `results` is visible here.
    worker->wait();

    // Results are matched to `paths` by position. Any result other than Done or Failed counts
    // toward neither.
    for (qsizetype index = 0; index < paths.size(); ++index) {
        if (results[index] == lumetra::TransferResult::Done)
            ++outcome.done;
        else if (results[index] == lumetra::TransferResult::Failed)
            outcome.failed.append(paths[index]);
    }
    // This reports whether Cancel was pressed, even if the work had already finished.
    outcome.cancelled = progress.cancel;
    return outcome;
}
