// One entry timed against a playing clip with the window's buttons, then loaded back.
#include "FakeDialogs.h"
#include "MpvPlayer.h"
#include "RealWindow.h"
#include "TestClip.h"
#include "Unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

constexpr int waitMs = 15000;
// The clip has 25 frames a second.
constexpr double frameSeconds = 0.040;
// A time text is rounded to the millisecond.
constexpr double halfMillisecond = 0.0005;

double secondsOf(const QString& timeText) {
    return DigitsToSeconds(TextToDigits(timeText.toStdString()));
}

} // namespace

class TimingSessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void timeAnEntryAndLoadItBack();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void TimingSessionTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    m_clip = makeTestClip(m_dir.filePath("clip.mkv"), 8, &error);
    if (m_clip.isEmpty())
        QSKIP(qPrintable(error));
}

void TimingSessionTest::timeAnEntryAndLoadItBack() {
    RealWindow real;
    FakeDialogs& dialogs = real.dialogs;
    MpvPlayer* player = real.player;
    TForm1& form = real.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QSignalSpy loaded(player, &MpvPlayer::fileLoaded);
    player->setURL(m_clip);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > 0.5, waitMs);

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
    capture(form.Button1, form.Edit2, &start);
    if (QTest::currentTestFailed())
        return;
    const QString startText = form.Edit2->text();
    QVERIFY2(QRegularExpression("^00:00:0\\d:\\d\\d\\d$").match(startText).hasMatch(),
             qPrintable(startText));

    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > start + 1.0, waitMs);
    double finish = 0;
    capture(form.Button2, form.Edit3, &finish);
    if (QTest::currentTestFailed())
        return;
    const QString finishText = form.Edit3->text();
    QCOMPARE(form.Edit2->text(), startText);

    QTest::keyClicks(form.Edit1, "Hello");
    QTest::keyClicks(form.Edit4, "there");
    form.Button3->click();
    QCOMPARE(dialogs.log, QStringList());
    QCOMPARE(EntryList.count(), 1);
    QCOMPARE(EntryList.at(0).StartSec, start);
    QCOMPARE(EntryList.at(0).FinishSec, finish);
    QStringList row;
    for (int column = 0; column < 4; ++column)
        row << form.StringGrid1->cell(column, 1);
    QCOMPARE(row, QStringList({startText, finishText, "Hello", "there"}));

    // Paused, so the position read after the seek is the landing frame's and not one that
    // playback has moved on to since.
    auto* playPause = player->findChild<QToolButton*>("playPause");
    QVERIFY(playPause);
    playPause->click();
    QVERIFY(player->isPaused());
    form.Edit1->clear();
    form.Edit2->clear();

    QSignalSpy restarted(player, &MpvPlayer::playbackRestarted);
    form.StringGrid1->selectRows(1, 1);
    form.Button6->click();
    QCOMPARE(form.Edit2->text(), startText);
    QCOMPARE(form.Edit1->text(), QString("Hello"));
    QTRY_VERIFY_WITH_TIMEOUT(restarted.size() >= 1, waitMs);
    const double landed = player->currentPosition();
    QVERIFY2(landed >= start - 1e-6 && landed <= start + frameSeconds + 1e-6,
             qPrintable(QString("landed at %1 for a start at %2")
                            .arg(landed, 0, 'f', 4)
                            .arg(start, 0, 'f', 4)));
    QCOMPARE(dialogs.log, QStringList());
}

VANTREL_PLAYER_TEST_MAIN(TimingSessionTest)

#include "TimingSessionTest.moc"
