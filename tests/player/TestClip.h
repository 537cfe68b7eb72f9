#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Makes a test video with ffmpeg: 25 frames a second, a keyframe every second. Returns an empty
// name, and the reason in `error`, when it cannot.
inline QString makeTestClip(const QString& fileName, int seconds, QString* error) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        *error = "ffmpeg is not installed";
        return {};
    }
    QProcess process;
    process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QString("testsrc=duration=%1:size=320x240:rate=25").arg(seconds), "-c:v",
                           "mpeg4", "-q:v", "4", "-g", "25", fileName});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return fileName;
}
