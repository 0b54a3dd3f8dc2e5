#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Media fixtures made by ffmpeg from its generated sources; false when ffmpeg failed.
inline bool runFfmpeg(const QStringList& arguments) {
    QProcess process;
    process.start("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A sine tone of `seconds` at `path`, coded as its extension says.
inline bool makeTone(const QString& path, double seconds) {
    return runFfmpeg({"-f", "lavfi", "-i", QString("sine=duration=%1").arg(seconds), path});
}
