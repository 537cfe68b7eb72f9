// vantrel-screenshot VIDEO OUT.png: the program's window, offscreen, with VIDEO opened through
// File > Open video, a few entries in the table and the one under the position on the caption
// strips; saved as the picture in the README.
#include "playback/MpvPlayer.h"
#include "ui/QtDialogs.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {

void waitFor(QObject* sender, void (MpvPlayer::*signal)(), int timeoutMs) {
    QEventLoop loop;
    QObject::connect(static_cast<MpvPlayer*>(sender), signal, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    ScriptedDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    auto player = std::make_unique<MpvPlayer>(nullptr, MpvPlayer::Options{{"ao", "null"}});
    MpvPlayer* mpv = player.get();
    SubtitleDocument document;
    TForm1 form(document, std::move(player), dialogs);
    form.show();

    document.appendEntry(entryFromTimeTexts("00:00:01:000", "00:00:03:250", "Timing subtitles"));
    document.appendEntry(entryFromTimeTexts("00:00:04:000", "00:00:06:500", "against the picture,",
                                            "to the millisecond."));
    document.appendEntry(
        entryFromTimeTexts("00:00:07:100", "00:00:09:000", "Save, reopen, append, shift."));
    form.FillGridGrowing();

    form.Openvidoe1->trigger();
    waitFor(mpv, &MpvPlayer::fileLoaded, 10000);
    mpv->stop();
    mpv->setCurrentPosition(4.2);
    waitFor(mpv, &MpvPlayer::playbackRestarted, 10000);

    form.StringGrid1->selectRows(2, 2);
    form.Edit2->setText("00:00:04:000");
    form.Edit3->setText("00:00:06:500");
    form.Edit1->setText("against the picture,");
    form.Edit4->setText("to the millisecond.");

    QTimer::singleShot(300, &app, &QApplication::quit);
    QApplication::exec();
    form.stopWatching();
    if (!form.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
