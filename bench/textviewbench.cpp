// Time from "show this file" to painted text in the text view, and until the whole text is in,
// for a text file just under the size at which files without a viewer go to the hex view.
//   build/release/bin/textview_bench [bytes]
#include "quiethost.h"
#include "viewers/text/textpanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 9'900'000;

    QTemporaryDir folder;
    QFile file(folder.filePath("big.txt"));
    file.open(QIODevice::WriteOnly);
    const QByteArray line = "The quick brown fox jumps over the lazy dog, 0123456789 times.\r\n";
    for (qint64 written = 0; written + line.size() <= size; written += line.size())
        file.write(line);
    file.close();

    QuietHost host;
    host.m_file = file.fileName();
    TextPanel panel(&host);
    panel.resize(1200, 800);
    panel.show();
    QApplication::processEvents();

    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        panel.showFile(host.m_file);
        panel.richedit->viewport()->repaint();
        const double shown = timer.nsecsElapsed() / 1e6;
        // The rest of the text is appended in the background; the editor is read-only until then.
        while (panel.richedit->isReadOnly())
            QApplication::processEvents();
        std::printf("bytes=%lld shown_ms=%.1f complete_ms=%.1f\n",
                    static_cast<long long>(file.size()), shown, timer.nsecsElapsed() / 1e6);
    }
    return 0;
}
