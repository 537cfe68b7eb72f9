// A whole session over the real player and real files: open a clip, time entries against it,
// save, open the file again, append a second one, shift everything by a second, save again.
#include "playback/MpvPlayer.h"
#include "tests/player/RealWindow.h"
#include "tests/player/TestClip.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/MainWindow.h"
#include "ui/ShiftDialog.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int waitMs = 15000;

// One entry as the saved file should show it, with times as HH:MM:SS:mmm text. An empty `text2`
// stands for an entry with a single line.
struct Block {
    QString start;
    QString finish;
    QString text;
    QString text2;
};

// Needs four fields parted by colons, since all four are indexed without a check. "00:00:04:750"
// gives ((0 * 60 + 0) * 60 + 4) * 1000 + 750 = 4750.
int millisecondsOf(const QString& timeText) {
    const QStringList f = timeText.split(':');
    return ((f[0].toInt() * 60 + f[1].toInt()) * 60 + f[2].toInt()) * 1000 + f[3].toInt();
}

// Goes through a plain count of milliseconds so that a shift carries into the larger fields:
// "00:00:59:500" moved by 1000 is 60500, which prints as "00:01:00:500". A shift of 0 gives the
// same time back.
QString later(const QString& timeText, int milliseconds) {
    const int t = millisecondsOf(timeText) + milliseconds;
    return QString::asprintf("%02d:%02d:%02d:%03d", t / 3600000, t / 60000 % 60, t / 1000 % 60,
                             t % 1000);
}

// A subtitle file of the blocks numbered from `first`, every time moved by `shift` milliseconds.
QByteArray subtitleFile(const QList<Block>& blocks, int shift = 0, int first = 1) {
    QByteArray text;
    for (int i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        text += QByteArray::number(first + i) + "\r\n";
        text += (later(b.start, shift) + " --> " + later(b.finish, shift)).toLatin1() + "\r\n";
        text += b.text.toUtf8() + "\r\n";
        // An empty line here would end the block early, so a missing second line writes nothing at
        // all.
        if (!b.text2.isEmpty())
            text += b.text2.toUtf8() + "\r\n";
        text += "\r\n";
    }
    return text;
}

// The file is read without text translation, so the CRLF line ends take part in the comparison.
// The marker text makes a file that cannot be opened differ from an empty one.
QByteArray readBytes(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return "(unreadable)";
    return file.readAll();
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeSession();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void SessionTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QString error;
    // Eight seconds leave room for the first entry to end before 4 s and for the third to start
    // after 5 s and run at least half a second.
    m_clip = makeTestClip(m_dir.filePath("clip.mkv"), 8, &error);
    if (m_clip.isEmpty())
        QFAIL(qPrintable("no test clip, which these tests play: " + error));
}

void SessionTest::wholeSession() {
    RealWindow real;
    FakeDialogs& dialogs = real.dialogs;
    MpvPlayer* player = real.player;
    WindowControls& form = real.controls;
    DialogControls shiftDialog(*form.shiftDialog);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));

    // The spy has to exist before the action runs, or an early signal would go uncounted.
    QSignalSpy loaded(player, &MpvPlayer::fileLoaded);
    dialogs.openAnswers.push_back(m_clip);
    form.openVideoAction->trigger();
    QVERIFY(real.controls.captionWatcher->isWatching());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > 0.5, waitMs);

    // Each of these entries is timed with the buttons while the clip plays.
    const auto timeWithButtons = [&](Block* block) {
        form.startTimeButton->click();
        block->start = form.startTimeEdit->text();
        // Waiting half a second past the captured start keeps the finish clearly later: a start of
        // 00:00:00:520 waits until the position is over 1.02.
        QTRY_VERIFY_WITH_TIMEOUT(
            player->currentPosition() > millisecondsOf(block->start) / 1000.0 + 0.5, waitMs);
        form.finishTimeButton->click();
        block->finish = form.finishTimeEdit->text();
        // keyClicks types into whatever the field already holds, so the field is emptied first.
        form.firstLineEdit->clear();
        QTest::keyClicks(form.firstLineEdit, block->text);
        form.secondLineEdit->setText(block->text2);
        form.addEntryButton->click();
    };
    Block first{{}, {}, "First", QString::fromUtf8("két sorban")};
    timeWithButtons(&first);
    // A failed check inside the lambda returns only from the lambda, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    // The typed entry starts at 4.000, and the expected file puts this one before it. A slow
    // machine that finishes it later fails here, with the time shown, and not in the byte
    // comparison.
    QVERIFY2(millisecondsOf(first.finish) < 4000, qPrintable(first.finish));
    // Past 5 s the third entry starts after the typed one has ended at 4.750, which leaves that
    // one a free place between the two.
    QTRY_VERIFY_WITH_TIMEOUT(player->currentPosition() > 5.0, waitMs);
    Block third{{}, {}, "Third", {}};
    timeWithButtons(&third);
    if (QTest::currentTestFailed())
        return;
    // Typed, and earlier than the last one: it goes to its place in time.
    const Block second{"00:00:04:000", "00:00:04:750", "Second", ""};
    form.startTimeEdit->setText(second.start);
    form.finishTimeEdit->setText(second.finish);
    form.firstLineEdit->setText(second.text);
    form.secondLineEdit->clear();
    form.addEntryButton->click();
    // Only the video dialog has been logged, so all three entries went in without a message.
    QCOMPARE(dialogs.log, QStringList({"open"}));
    QCOMPARE(real.document.count(), 3);

    const QString saved = m_dir.filePath("session.srt");
    dialogs.saveAnswers.push_back(saved);
    form.saveSubtitleAction->trigger();
    QCOMPARE(dialogs.log, QStringList({"open", "save"}));
    // Comparing bytes checks order, numbering, line ends and the UTF-8 text at once.
    QCOMPARE(readBytes(saved), subtitleFile({first, second, third}));

    dialogs.openAnswers.push_back(saved);
    form.openSubtitleAction->trigger();
    // Still three and not six: opening replaces the list, where appending below adds to it.
    QCOMPARE(real.document.count(), 3);
    QCOMPARE(form.firstLineEdit->text(), QString());

    // The clip lasts about 8 s, so a start at 9 s comes after any finish captured from it.
    const Block fourth{"00:00:09:000", "00:00:10:500", "Fourth", ""};
    const Block fifth{"00:00:11:000", "00:00:12:000", "Fifth", "with a second line"};
    const QString more = m_dir.filePath("more.srt");
    {
        QFile file(more);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Numbered on from the first file, as a second part of the same video would be.
        file.write(subtitleFile({fourth, fifth}, 0, 4));
    }
    dialogs.openAnswers.push_back(more);
    form.appendSubtitleAction->trigger();
    QCOMPARE(real.document.count(), 5);
    // Row 0 is the heading, so five entries make six rows.
    QCOMPARE(form.entryTable->rowCount(), 6);

    // Queued before the trigger because the lambda runs only once events are processed. The checks
    // right after the trigger need the shift done, so the action itself must run the dialog and
    // return after OK.
    QTimer::singleShot(0, &shiftDialog.dialog, [&] {
        shiftDialog.hoursEdit->setText("0");
        shiftDialog.minutesEdit->setText("0");
        shiftDialog.secondsEdit->setText("1");
        shiftDialog.millisecondsEdit->setText("0");
        shiftDialog.laterRadio->setChecked(true);
        shiftDialog.okButton->click();
    });
    form.shiftAction->trigger();
    QCOMPARE(form.entryTable->cell(0, 1), later(first.start, 1000));
    // Column 1 is the finish and row 5 the last entry, so 00:00:12:000 should now read
    // 00:00:13:000. With the first start checked too, both ends of the list have moved.
    QCOMPARE(form.entryTable->cell(1, 5), later(fifth.finish, 1000));

    dialogs.saveAnswers.push_back(saved);
    // The file exists from the first save, so this save asks before replacing it.
    dialogs.confirmAnswers.push_back(true);
    form.saveSubtitleAction->trigger();
    QCOMPARE(dialogs.log, QStringList({"open", "save", "open", "open", "save",
                                       "confirm: Would you like to overwrite it?"}));
    QCOMPARE(readBytes(saved), subtitleFile({first, second, third, fourth, fifth}, 1000));

    form.exitAction->trigger();
    QVERIFY(!real.controls.captionWatcher->isWatching());
    QVERIFY(!form.window.isVisible());
    // Still the six lines from before, so leaving asked nothing.
    QCOMPARE(dialogs.log.size(), 6);
}

VANTREL_PLAYER_TEST_MAIN(SessionTest)

#include "SessionTest.moc"
