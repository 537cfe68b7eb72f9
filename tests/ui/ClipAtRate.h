#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A silent three-second clip of `rate` frames a second that ffmpeg makes in `folder`. A machine
// without ffmpeg, or an ffmpeg that fails, stops the test with a line saying so.
inline QString clipAtRate(const QTemporaryDir& folder, int rate) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        qFatal("ffmpeg is not installed: this test needs a clip it makes (scripts/install-deps)");
    const QString name = folder.filePath(QString("clip%1.mkv").arg(rate));
    QProcess process;
    process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QString("testsrc=duration=3:size=160x120:rate=%1").arg(rate), "-c:v",
                           "mpeg4", name});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("ffmpeg could not make a clip: %s", process.readAllStandardError().constData());
    return name;
}
