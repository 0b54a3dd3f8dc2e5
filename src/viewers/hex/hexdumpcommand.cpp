#include "viewers/hex/hexdumpcommand.h"

#include "core/text/hexdump.h"
#include "viewers/viewerhost.h"
#include "widgets/userdialogs.h"

#include <QCursor>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>

HexDumpCommand::HexDumpCommand(ViewerHost* host, QObject* parent) : QObject(parent), m_host(host) {}

void HexDumpCommand::SaveafileasHEXmode1Click() {
    const QString source = m_host->currentFile();
    if (source.isEmpty()) {
        UserDialogs::message(m_host->dialogParent(), "No file is opened.");
        return;
    }
    if (m_running)
        return;
    UserDialogs::SaveRequest request;
    request.title = "Save as In hex mode";
    request.folder = QFileInfo(source).absolutePath();
    request.filter = "All (*.txt)";
    request.defaultSuffix = "txt";
    const QString target = UserDialogs::saveFileName(m_host->dialogParent(), request);
    if (target.isEmpty())
        return;

    m_running = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        QGuiApplication::restoreOverrideCursor();
        m_running = false;
        UserDialogs::message(m_host->dialogParent(),
                             watcher->result() ? "Successful saved." : "Failed to open this file!");
        watcher->deleteLater();
        emit finished();
    });
    watcher->setFuture(
        QtConcurrent::run([source = source.toStdString(), target = target.toStdString()] {
            return lumetra::writeHexDump(source, target).ok();
        }));
}
