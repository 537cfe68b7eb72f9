// One entry timed against a playing clip with the window's buttons, then loaded back; and one
// timed with keys only.
#include "playback/MpvPlayer.h"
#include "tests/player/RealWindow.h"
#include "tests/player/TestClip.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

constexpr int waitMs = 15000;
// The clip has 25 frames a second.
constexpr double frameSeconds = 0.040;
// A time text is rounded to the millisecond.
constexpr double halfMillisecond = 0.0005;

double secondsOf(const QString& timeText) {
    return secondsFromDigits(digitsFromText(timeText.toStdString()));
}

} // namespace

class TimingSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void timeAnEntryAndLoadItBack();
    void timeAnEntryWithKeysOnly();

private:
    // Opens the clip and waits until it plays.
    void playClip(MpvPlayer* player);

    QTemporaryDir m_dir;
    QString m_clip;
};

void TimingSessionTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    m_clip = makeTestClip(m_dir.filePath("clip.mkv"), 8, &error);
    if (m_clip.isEmpty())
        QFAIL(qPrintable("no test clip, which these tests play: " + error));
}

void TimingSessionTest::playClip(MpvPlayer* player) {
    QSignalSpy loaded(player, &MpvPlayer::fileLoaded);
    player->setURL(m_clip);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > 0.5, waitMs);
}

void TimingSessionTest::timeAnEntryAndLoadItBack() {
    RealWindow real;
    FakeDialogs& dialogs = real.dialogs;
    MpvPlayer* player = real.player;
    WindowControls& form = real.controls;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    playClip(player);
    if (QTest::currentTestFailed())
        return;

    // The video plays on while a button is pressed, so the time it captures lies between the
    // positions read just before and just after.
    const auto capture = [&](QPushButton* button, QLineEdit* field, double* seconds) {
        const double before = player->currentPosition();
        button->click();
        const double after = player->currentPosition();
        *seconds = secondsOf(field->text());
        QVERIFY2(before - halfMillisecond <= *seconds && *seconds <= after + halfMillisecond,
                 qPrintable(QString("%1 read between %2 and %3")
                                .arg(field->text())
                                .arg(before, 0, 'f', 4)
                                .arg(after, 0, 'f', 4)));
    };
    double start = 0;
    capture(form.startTimeButton, form.startTimeEdit, &start);
    if (QTest::currentTestFailed())
        return;
    const QString startText = form.startTimeEdit->text();
    QVERIFY2(QRegularExpression("^00:00:0\\d:\\d\\d\\d$").match(startText).hasMatch(),
             qPrintable(startText));

    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > start + 1.0, waitMs);
    double finish = 0;
    capture(form.finishTimeButton, form.finishTimeEdit, &finish);
    if (QTest::currentTestFailed())
        return;
    const QString finishText = form.finishTimeEdit->text();
    QCOMPARE(form.startTimeEdit->text(), startText);

    QTest::keyClicks(form.firstLineEdit, "Hello");
    QTest::keyClicks(form.secondLineEdit, "there");
    form.addEntryButton->click();
    QCOMPARE(dialogs.log, QStringList());
    QCOMPARE(real.document.count(), 1);
    QCOMPARE(real.document.entryAt(0).startSeconds, start);
    QCOMPARE(real.document.entryAt(0).finishSeconds, finish);
    QStringList row;
    for (int column = 0; column < 4; ++column)
        row << form.entryTable->cell(column, 1);
    QCOMPARE(row, QStringList({startText, finishText, "Hello", "there"}));

    // Paused, so the position read after the seek is the landing frame's and not one that
    // playback has moved on to since.
    auto* playPause = player->widget()->findChild<QToolButton*>("playPause");
    QVERIFY(playPause);
    playPause->click();
    QVERIFY(player->isPaused());
    form.firstLineEdit->clear();
    form.startTimeEdit->clear();

    QSignalSpy restarted(player, &MpvPlayer::playbackRestarted);
    form.entryTable->selectRows(1, 1);
    form.loadRowButton->click();
    QCOMPARE(form.startTimeEdit->text(), startText);
    QCOMPARE(form.firstLineEdit->text(), QString("Hello"));
    QTRY_VERIFY_WITH_TIMEOUT(restarted.size() >= 1, waitMs);
    const double landed = player->currentPosition();
    QVERIFY2(landed >= start - 1e-6 && landed <= start + frameSeconds + 1e-6,
             qPrintable(QString("landed at %1 for a start at %2")
                            .arg(landed, 0, 'f', 4)
                            .arg(start, 0, 'f', 4)));
    QCOMPARE(dialogs.log, QStringList());
}

// Paused and stepped frame by frame, so the times are exact: Ctrl+Space pauses, F5 takes the
// start, three frames on F6 takes the finish, and the text goes in with Ctrl+A, typing and
// Ctrl+Return, all from the first text field.
void TimingSessionTest::timeAnEntryWithKeysOnly() {
    RealWindow real;
    MpvPlayer* player = real.player;
    WindowControls& form = real.controls;
    form.window.show();
    QApplication::setActiveWindow(&form.window);
    QVERIFY(QTest::qWaitForWindowActive(&form.window));

    playClip(player);
    if (QTest::currentTestFailed())
        return;

    form.firstLineEdit->setText("The previous line");
    form.firstLineEdit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.firstLineEdit);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(form.firstLineEdit, key, modifiers);
    };
    // A frame step has landed once the position has moved by about a frame.
    const auto stepTo = [&](Qt::Key key, double target) {
        press(key, Qt::AltModifier);
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(player->currentPosition() - target) < frameSeconds / 2,
                                  qPrintable(QString("at %1 for %2")
                                                 .arg(player->currentPosition(), 0, 'f', 4)
                                                 .arg(target, 0, 'f', 4)),
                                  waitMs);
    };

    press(Qt::Key_Space, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(player->isPaused(), waitMs);
    const double start = player->currentPosition();
    press(Qt::Key_F5);
    for (int frame = 1; frame <= 3; ++frame)
        stepTo(Qt::Key_Period, start + frame * frameSeconds);
    if (QTest::currentTestFailed())
        return;
    const double finish = player->currentPosition();
    press(Qt::Key_F6);
    press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form.firstLineEdit, "Hello");
    press(Qt::Key_Return, Qt::ControlModifier);

    QCOMPARE(real.dialogs.log, QStringList());
    QCOMPARE(real.document.count(), 1);
    const SubtitleEntry& entry = real.document.entryAt(0);
    QVERIFY(std::abs(entry.startSeconds - start) <= halfMillisecond);
    QVERIFY(std::abs(entry.finishSeconds - finish) <= halfMillisecond);
    QStringList row;
    for (int column = 0; column < 4; ++column)
        row << form.entryTable->cell(column, 1);
    QCOMPARE(row,
             QStringList({form.startTimeEdit->text(), form.finishTimeEdit->text(), "Hello", ""}));
    QCOMPARE(QApplication::focusWidget(), form.firstLineEdit);

    // Back a frame, and playing again.
    stepTo(Qt::Key_Comma, finish - frameSeconds);
    QVERIFY(player->isPaused());
    press(Qt::Key_Space, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > finish + frameSeconds, waitMs);
    QVERIFY(!player->isPaused());
}

VANTREL_PLAYER_TEST_MAIN(TimingSessionTest)

#include "TimingSessionTest.moc"
