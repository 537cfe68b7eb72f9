// The main window over the real player, offscreen.
#include "playback/MpvPlayer.h"
#include "tests/player/RealWindow.h"
#include "tests/player/TestClip.h"
#include "tests/ui/FakeDialogs.h"
#include "tests/ui/TestWindow.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The upper limit for one wait; a wait ends as soon as its condition holds.
constexpr int waitMs = 15000;

} // namespace

class WindowPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void captionStripLiesOverThePicture();
    void captionFollowsPlayback();
    void thePlayersControlsComeFirstInTheTabOrder();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void WindowPlayerTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    // Six seconds let playback run well past the end of the entry at 3 s, which the caption test
    // waits for.
    m_clip = makeTestClip(m_dir.filePath("clip.mkv"), 6, &error);
    if (m_clip.isEmpty())
        QFAIL(qPrintable("no test clip, which these tests play: " + error));
}

void WindowPlayerTest::captionStripLiesOverThePicture() {
    RealWindow real;
    FakeDialogs& dialogs = real.dialogs;
    MpvPlayer* player = real.player;
    WindowControls& form = real.controls;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    QSignalSpy loaded(player, &MpvPlayer::fileLoaded);
    player->setURL(m_clip);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > 0.5, waitMs);
    // The strip is filled by hand, so this test depends on no entry and no timing.
    form.lowerCaption->setText("Over the picture");
    form.lowerCaption->show();

    // Both areas are read from this one image, so the playing clip cannot change between the
    // checks.
    const QImage window = form.window.grab().toImage();
    // The areas below are given in the central widget's coordinates, while the image covers the
    // whole window; this offset turns one into the other.
    const QPoint origin = form.window.centralWidget()->mapTo(&form.window, QPoint(0, 0));
    const auto colours = [&](const QRect& area) {
        QSet<QRgb> seen;
        // bottom() and right() of a QRect are its last pixels, hence <=. An area from 150 with
        // height 30 covers rows 150 to 179.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                seen.insert(window.pixel(x, y));
        return seen;
    };
    // The picture right above the strip is the clip's, in many colours.
    QVERIFY(colours(QRect(136, 150, 345, 30).translated(origin)).size() > 20);
    // The strip itself: black with white text, nothing of the picture.
    const QSet<QRgb> strip = colours(form.lowerCaption->geometry().translated(origin));
    QVERIFY(strip.contains(qRgb(0, 0, 0)));
    // Smoothed letter edges give greys between black and white, so it is enough that one pixel is
    // brighter than 200 of 255.
    bool white = false;
    for (QRgb pixel : strip) {
        QCOMPARE(qRed(pixel), qGreen(pixel)); // greys only: the picture does not show through
        QCOMPARE(qGreen(pixel), qBlue(pixel));
        white = white || qGray(pixel) > 200;
    }
    QVERIFY(white);
    QCOMPARE(dialogs.log, QStringList());
}

// An entry over the third second of the clip shows on the lower strip while playback is in it,
// and goes after.
void WindowPlayerTest::captionFollowsPlayback() {
    RealWindow real;
    FakeDialogs& dialogs = real.dialogs;
    MpvPlayer* player = real.player;
    WindowControls& form = real.controls;
    form.window.show();
    // Added before the clip opens, so the entry is in the list well before playback reaches it.
    real.document.appendEntry(makeEntry(2.0, 3.0, "The third second"));

    // The clip is opened through the window's action, as a user would, and the watcher has to be
    // running straight after it.
    dialogs.openAnswers.push_back(m_clip);
    form.openVideoAction->trigger();
    QVERIFY(real.controls.captionWatcher->isWatching());
    QTRY_VERIFY_WITH_TIMEOUT(!form.lowerCaption->isHidden(), waitMs);
    QCOMPARE(form.lowerCaption->text(), QString("The third second"));
    QVERIFY(form.upperCaption->isHidden());
    // Read after the strip was seen, so playback may have moved on a little: the upper bound
    // allows 0.1 s past the finish. The lower one allows nothing, since a caption before 2.0 would
    // be too early.
    const double shownAt = player->currentPosition();
    QVERIFY2(shownAt >= 2.0 && shownAt <= 3.1, qPrintable(QString::number(shownAt)));

    QTRY_VERIFY_WITH_TIMEOUT(form.lowerCaption->isHidden(), waitMs);
    // The position only grows while the clip plays, so a strip that went away too soon would be
    // caught here with a value of 3.0 or less.
    QVERIFY(player->currentPosition() > 3.0);
    // The strip is emptied as well as hidden.
    QCOMPARE(form.lowerCaption->text(), QString());
    QCOMPARE(dialogs.log, QStringList({"open"}));
}

// The player is the first control of the tab order, with the controls of its own: the window
// starts with the keyboard there, and Tab goes on from them to the first text field.
void WindowPlayerTest::thePlayersControlsComeFirstInTheTabOrder() {
    RealWindow real;
    MainWindow& window = real.form;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* playPause = find<QWidget>(window, "playPause");
    QTRY_COMPARE(QApplication::focusWidget(), playPause);
    QStringList order;
    QWidget* at = playPause;
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            order << at->objectName();
        at = at->nextInFocusChain();
    } while (at != playPause && order.size() < 6);
    QCOMPARE(order, QStringList({"playPause", "stop", "seekSlider", "firstLineEdit",
                                 "secondLineEdit", "startTimeEdit"}));
}

VANTREL_PLAYER_TEST_MAIN(WindowPlayerTest)

#include "WindowPlayerTest.moc"
