#pragma once

#include "tests/support/Programs.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// A silent three-second clip of `rate` frames a second that ffmpeg makes in `folder`. A machine
// without ffmpeg, or an ffmpeg that fails, stops the test with a line saying so.
inline QString clipAtRate(const QTemporaryDir& folder, int rate) {
    const QString name = folder.filePath(QString("clip%1.mkv").arg(rate));
    const std::string failed = runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=duration=3:size=160x120:rate=" + std::to_string(rate),
         "-c:v", "mpeg4", QFile::encodeName(name).toStdString()});
    if (!failed.empty())
        qFatal("this test needs a clip that ffmpeg makes: %s", failed.c_str());
    return name;
}
