#pragma once

#include "playback/MpvPlayer.h"
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/TestWindow.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTest>

#include <clocale>
#include <memory>

// The main window over the real player, without sound, with scripted dialogs and the build's media
// module.
struct RealWindow {
    RealWindow()
        : form(document,
               adopt(std::make_unique<MpvPlayer>(nullptr, MpvPlayer::Options{{"ao", "null"}})),
               dialogs, builtMediaModule()) {}

    SubtitleDocument document;
    FakeDialogs dialogs;
    MpvPlayer* player = nullptr;
    MainWindow form;
    WindowControls controls{form};

private:
    std::unique_ptr<MediaPlayer> adopt(std::unique_ptr<MpvPlayer> made) {
        player = made.get();
        return made;
    }
};

// libmpv refuses to start under a locale with another decimal separator, so the tests set the
// C one right after the application object, as the program does.
#define VANTREL_PLAYER_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char** argv) {                                                              \
        QApplication app(argc, argv);                                                              \
        std::setlocale(LC_NUMERIC, "C");                                                           \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
