#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Makes a test video with ffmpeg: 25 frames a second, a keyframe every second, and a tone when
// `withSound`. Returns an empty name, and the reason in `error`, when it cannot.
inline QString makeTestClip(const QString& fileName, int seconds, QString* error,
                            bool withSound = false) {
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        *error = "ffmpeg is not installed";
        return {};
    }
    const QString picture = QString("testsrc=duration=%1:size=320x240:rate=25").arg(seconds);
    QStringList args = {"-v", "error", "-y", "-f", "lavfi", "-i", picture};
    if (withSound)
        args += {"-f", "lavfi", "-i", QString("sine=duration=%1").arg(seconds), "-c:a", "mp2"};
    args += {"-c:v", "mpeg4", "-q:v", "4", "-g", "25", fileName};
    QProcess process;
    process.start(ffmpeg, args);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return fileName;
}
