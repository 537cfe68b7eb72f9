// The speed keys and the keys that play around a boundary, over the real player on a clip with
// sound that ffmpeg makes: the speed shows beside the position and playback follows it, and a
// range pauses on the frame of its boundary.
#include "playback/MpvPlayer.h"
#include "tests/player/RealWindow.h"
#include "tests/player/TestClip.h"
#include "tests/ui/Keys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int waitMs = 15000;

const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;

} // namespace

class PlaybackTimingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void speedShowsBesideThePositionAndPlaybackFollowsIt();
    void pauseLandsOnTheBoundaryFrame_data();
    void pauseLandsOnTheBoundaryFrame();

private:
    // The window shown and active with the clip open and playing.
    void openClip(RealWindow& real, const QString& clip);

    QTemporaryDir m_dir;
    QString m_silentClip;
    QString m_clipWithSound;
};

void PlaybackTimingTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    m_silentClip = makeTestClip(m_dir.filePath("silent.mkv"), 8, &error);
    if (!m_silentClip.isEmpty())
        m_clipWithSound = makeTestClip(m_dir.filePath("sound.mkv"), 8, &error, true);
    if (m_silentClip.isEmpty() || m_clipWithSound.isEmpty())
        QFAIL(qPrintable("no test clip, which these tests play: " + error));
}

void PlaybackTimingTest::openClip(RealWindow& real, const QString& clip) {
    real.form.show();
    QApplication::setActiveWindow(&real.form);
    QVERIFY(QTest::qWaitForWindowActive(&real.form));
    QSignalSpy loaded(real.player, &MpvPlayer::fileLoaded);
    real.dialogs.openAnswers.push_back(clip);
    real.controls.openVideoAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(real.player->currentPosition() > 0.2, waitMs);
    real.controls.firstLineEdit->setFocus();
}

// The sound is slowed down through its tempo filter, which a clip with sound needs.
void PlaybackTimingTest::speedShowsBesideThePositionAndPlaybackFollowsIt() {
    RealWindow real;
    openClip(real, m_clipWithSound);
    auto* speed = find<QLabel>(*real.player->widget(), "playbackSpeed");
    QVERIFY(speed->isHidden());

    press(real.controls.firstLineEdit, ctrlShift | Qt::Key_Down);
    press(real.controls.firstLineEdit, ctrlShift | Qt::Key_Down);
    QCOMPARE(real.player->speed(), 0.5);
    QVERIFY(speed->isVisible());
    QCOMPARE(speed->text(), QString("0.5×"));

    // At half speed the position never moves faster than half the clock, however busy the
    // machine; it still moves.
    const double start = real.player->currentPosition();
    QTRY_VERIFY_WITH_TIMEOUT(real.player->currentPosition() > start, waitMs);
    const double from = real.player->currentPosition();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(real.player->currentPosition() - from >= 0.5, waitMs);
    const double moved = real.player->currentPosition() - from;
    const double seconds = clock.elapsed() / 1000.0;
    QVERIFY2(moved < 0.5 * seconds + 0.1,
             qPrintable(QString("%1 s in %2 s").arg(moved).arg(seconds)));

    press(real.controls.firstLineEdit, Qt::ControlModifier | Qt::Key_0);
    QCOMPARE(real.player->speed(), 1.0);
    QVERIFY(speed->isHidden());
    QCOMPARE(real.dialogs.log, QStringList({"open"}));
}

void PlaybackTimingTest::pauseLandsOnTheBoundaryFrame_data() {
    QTest::addColumn<bool>("withSound");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<double>("speed");
    // Where the range begins, and the frame it pauses on: the one a move to its end shows. Frames
    // start every 40 ms.
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("boundary");

    const QKeyCombination entry = ctrlShift | Qt::Key_P;
    const QKeyCombination before = ctrlShift | Qt::Key_B;
    const QKeyCombination after = ctrlShift | Qt::Key_N;
    const auto row = [](const char* name, bool withSound, QKeyCombination key, const char* start,
                        const char* finish, double speed, double from, double boundary) {
        QTest::newRow(name) << withSound << key << QString(start) << QString(finish) << speed
                            << from << boundary;
    };
    row("the entry", false, entry, "00:00:02:000", "00:00:03:000", 1, 2, 3);
    row("the entry, finishing inside a frame", false, entry, "00:00:02:000", "00:00:03:013", 1, 2,
        3.04);
    row("the entry at double speed", false, entry, "00:00:02:000", "00:00:03:000", 2, 2, 3);
    row("the entry at half speed", false, entry, "00:00:02:000", "00:00:02:500", 0.5, 2, 2.52);
    row("the second before the start", false, before, "00:00:04:500", "", 1, 3.5, 4.52);
    row("the second after the finish", false, after, "", "00:00:01:000", 1, 1, 2);
    row("the entry, with sound", true, entry, "00:00:02:000", "00:00:03:000", 1, 2, 3);
    row("the second after the finish, with sound, slowed", true, after, "", "00:00:01:000", 0.75, 1,
        2);
}

void PlaybackTimingTest::pauseLandsOnTheBoundaryFrame() {
    QFETCH(bool, withSound);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, start);
    QFETCH(QString, finish);
    QFETCH(double, speed);
    QFETCH(double, from);
    QFETCH(double, boundary);

    RealWindow real;
    openClip(real, withSound ? m_clipWithSound : m_silentClip);
    MpvPlayer* player = real.player;
    player->setSpeed(speed);
    // Playing elsewhere: the range starts where it should, wherever the video was.
    player->setCurrentPosition(6.0);
    real.controls.startTimeEdit->setText(start);
    real.controls.finishTimeEdit->setText(finish);
    QSignalSpy positions(player, &MediaPlayer::positionChanged);

    press(real.controls.firstLineEdit, key);
    QVERIFY(!player->isPaused());
    // With sound the position follows the sound's clock, which need not fall on a frame's start.
    const double slack = withSound ? 0.03 : 1e-6;
    QTRY_VERIFY_WITH_TIMEOUT(
        player->isPaused() && std::abs(player->currentPosition() - boundary) < slack, waitMs);
    // It stays there.
    QTest::qWait(300);
    QVERIFY(player->isPaused());
    QVERIFY(std::abs(player->currentPosition() - boundary) < slack);

    // It played the range on its way: frames between its start and its boundary were shown.
    int inside = 0;
    for (const QList<QVariant>& reported : positions) {
        const double seconds = reported.first().toDouble();
        inside += seconds > from + slack && seconds < boundary - slack;
    }
    QVERIFY2(inside >= 3, qPrintable(QString::number(inside)));

    // The picture is the boundary's frame: the one a move to the boundary shows, not the one
    // before it.
    const auto picture = [player] {
        return player->widget()->grab(player->pictureRect()).toImage();
    };
    const auto moveTo = [&](double seconds) {
        QSignalSpy restarted(player, &MpvPlayer::playbackRestarted);
        player->setCurrentPosition(seconds);
        QTRY_VERIFY_WITH_TIMEOUT(restarted.size() >= 1, waitMs);
    };
    const QImage landed = picture();
    moveTo(boundary - 0.04);
    QTRY_VERIFY(picture() != landed);
    moveTo(boundary);
    QTRY_VERIFY(picture() == landed);
    QCOMPARE(real.dialogs.log, QStringList({"open"}));
}

VANTREL_PLAYER_TEST_MAIN(PlaybackTimingTest)

#include "PlaybackTimingTest.moc"
