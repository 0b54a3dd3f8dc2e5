#pragma once

#include <QObject>

class ViewerHost;

// "Save current file in HEX mode": asks for a target and writes the dump of the current file
// on a worker thread, under the busy cursor, then says how it went.
class HexDumpCommand : public QObject {
    Q_OBJECT
public:
    explicit HexDumpCommand(ViewerHost* host, QObject* parent = nullptr);

    void SaveafileasHEXmode1Click();
    bool isRunning() const { return m_running; }

signals:
    void finished();

private:
    ViewerHost* m_host;
    bool m_running = false;
};
