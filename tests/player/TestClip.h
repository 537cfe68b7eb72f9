#pragma once

#include "tests/support/Programs.h"

#include <QFile>
#include <QString>

// Makes a test video with ffmpeg: 25 frames a second, a keyframe every second, and a tone when
// `withSound`. Returns an empty name, and the reason in `error`, when it cannot.
inline QString makeTestClip(const QString& fileName, int seconds, QString* error,
                            bool withSound = false) {
    const std::string picture =
        "testsrc=duration=" + std::to_string(seconds) + ":size=320x240:rate=25";
    std::vector<std::string> args = {"-f", "lavfi", "-i", picture};
    if (withSound)
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=duration=" + std::to_string(seconds),
                                 "-c:a", "mp2"});
    args.insert(args.end(), {"-c:v", "mpeg4", "-q:v", "4", "-g", "25",
                             QFile::encodeName(fileName).toStdString()});
    if (const std::string failed = runFfmpeg(args); !failed.empty()) {
        *error = QString::fromStdString(failed);
        return {};
    }
    return fileName;
}
