// vantrel-screenshot VIDEO OUT.png: the program's window, offscreen, with VIDEO opened through
// File > Open video, a few entries in the table and the one under the position on the caption
// strips; saved as the picture in the README.
#include "media/MediaModuleLoader.h"
#include "playback/MpvPlayer.h"
#include "ui/EntryTable.h"
#include "ui/MainWindow.h"
#include "ui/QtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

// Spins a nested event loop until the signal arrives or the time runs out, and does not tell the
// caller which. Only an emission after the connect counts, so call it right after the action that
// leads to the signal.
void waitFor(QObject* sender, void (MpvPlayer::*signal)(), int timeoutMs) {
    QEventLoop loop;
    QObject::connect(static_cast<MpvPlayer*>(sender), signal, &loop, &QEventLoop::quit);
    // With the loop as context, a timer still pending when the signal wins is dropped together
    // with the loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window's control of that name, found as a user's tools find it.
template <class T>
T* control(const MainWindow& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        std::fprintf(stderr, "the window has no control called %s\n", name);
        // A renamed control ends the tool here, so callers use the pointer unchecked.
        std::exit(1);
    }
    return found;
}

void type(const MainWindow& window, const char* field, const char* text) {
    control<QLineEdit>(window, field)->setText(QString::fromUtf8(text));
}

// Answers the open dialog with the video.
class ScriptedDialogs : public QtDialogs {
public:
    explicit ScriptedDialogs(QString video) : m_video(std::move(video)) {}
    QString openFileName() override { return m_video; }

private:
    QString m_video;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vantrel-screenshot VIDEO OUT.png\n", stderr);
        return 2;
    }
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication adopts the user's locale on Unix, while libmpv needs the C numeric format;
    // hence after the one and before the player.
    std::setlocale(LC_NUMERIC, "C");

    ScriptedDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    auto player = std::make_unique<MpvPlayer>(nullptr, MpvPlayer::Options{{"ao", "null"}});
    // Taken before the move below empties the unique_ptr.
    MpvPlayer* mpv = player.get();
    SubtitleDocument document;
    MediaModuleLoader media(MediaModuleLoader::foldersOfProgram());
    MainWindow window(document, std::move(player), dialogs, media);
    window.show();

    const struct {
        const char *start, *finish, *firstLine, *secondLine;
    } entries[] = {
        {"00:00:01:000", "00:00:03:250", "Timing subtitles", ""},
        {"00:00:04:000", "00:00:06:500", "against the picture,", "to the millisecond."},
        {"00:00:07:100", "00:00:09:000", "Save, reopen, append, shift.", ""},
    };
    for (const auto& entry : entries) {
        type(window, "startTimeEdit", entry.start);
        type(window, "finishTimeEdit", entry.finish);
        type(window, "firstLineEdit", entry.firstLine);
        type(window, "secondLineEdit", entry.secondLine);
        control<QPushButton>(window, "addEntryButton")->click();
    }

    control<QAction>(window, "openVideoAction")->trigger();
    waitFor(mpv, &MpvPlayer::fileLoaded, 10000);
    mpv->stop();
    // 4.2 s lies within the second entry, 4.000 to 6.500, so that is the one under the position.
    mpv->setCurrentPosition(4.2);
    waitFor(mpv, &MpvPlayer::playbackRestarted, 10000);

    control<EntryTable>(window, "entryTable")->selectRows(2, 2);
    type(window, "startTimeEdit", "00:00:04:000");
    type(window, "finishTimeEdit", "00:00:06:500");
    type(window, "firstLineEdit", "against the picture,");
    type(window, "secondLineEdit", "to the millisecond.");

    // Runs the event loop for 300 ms more, so that pending updates and repaints are handled before
    // the window is grabbed.
    QTimer::singleShot(300, &app, &QApplication::quit);
    QApplication::exec();
    // Qt picks the image format from the suffix of the name; an unknown suffix fails like an
    // unwritable path.
    if (!window.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
