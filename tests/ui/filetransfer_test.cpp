// Copy To / Move To on the worker thread: the progress dialog of a long copy and its Cancel.
#include "app/filetransfer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QProgressDialog* visibleProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(FileTransfer, ALongCopyShowsProgressAndCancelKeepsWhatIsDone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString small = folder.filePath("small.txt");
    const QString large = folder.filePath("large.bin");
    const QString later = folder.filePath("later.txt");
    const QString target = folder.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target));
    for (const QString& name : {small, later}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
    }
    {
        // Sparse: no disk space, yet every byte of it is read and written by a copy.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(8) << 30));
    }
    QMainWindow window;
    window.show();
    QString shownText;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QProgressDialog* dialog = visibleProgressDialog();
        if (!dialog || !dialog->labelText().contains("file 2 of 3"))
            return;
        shownText = dialog->labelText();
        watcher.stop();
        // Through the dialog's window, as the window system delivers a click.
        const QPushButton* cancel = dialog->findChild<QPushButton*>();
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {},
                          cancel->mapTo(dialog, cancel->rect().center()));
    });
    watcher.start(20);

    const FileTransferOutcome outcome =
        runFileTransfer(&window, {small, large, later}, target, false);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(outcome.failed.isEmpty()); // a cancelled copy is no failure
    EXPECT_TRUE(shownText.startsWith("Copying file 2 of 3")) << shownText.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"small.txt"});
}

TEST(FileTransfer, QuickWorkShowsNoDialogAndReportsEachFailure) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath("a.txt");
    QFile(file).open(QIODevice::WriteOnly);
    bool dialogSeen = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout,
                     [&] { dialogSeen |= visibleProgressDialog() != nullptr; });
    watcher.start(10);
    const FileTransferOutcome outcome = runFileTransfer(
        nullptr, {file, folder.filePath("missing.txt")}, folder.filePath("sub"), true);
    EXPECT_EQ(outcome.done, 0); // the target folder does not exist
    EXPECT_EQ(outcome.failed, (QStringList{file, folder.filePath("missing.txt")}));
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(dialogSeen);
    EXPECT_TRUE(QFile::exists(file));
}

} // namespace
