// Edit → Change frame rate…, Synchronise two points… and Shift selected rows… over a fake player:
// the times each gives against exact arithmetic, what each refuses with the list left as it was,
// and each as one step that Undo takes back.
#include "tests/ui/AnswerDialog.h"
#include "tests/ui/ClipAtRate.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include "ui/FrameRateDialog.h"
#include "ui/TwoPointDialog.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Makes one block per time line, numbered from 1, with the number again as its text, CRLF line
// ends and a blank line after it. An empty list gives an empty file.
QByteArray subtitleFile(const QStringList& timeLines) {
    QByteArray file;
    for (int i = 0; i < timeLines.size(); ++i)
        file += QByteArray::number(i + 1) + "\r\n" + timeLines[i].toLatin1() + "\r\n" +
                QByteArray::number(i + 1) + "\r\n\r\n";
    return file;
}

// Drives the three commands as a user would: each helper first sets up the answer to the dialog
// and then triggers the menu action, because the dialog comes up while the action runs. The
// results are read back from the document, not from the dialogs.
struct RetimeWindow : TestWindow {
    // Writes each entry in the form of the time lines given to subtitleFile, so that a test can
    // compare the whole list with literals. The entries' texts are left out.
    QStringList times() const {
        QStringList times;
        for (const SubtitleEntry& e : document.entries())
            times << QString::fromStdString(timeText(e.startDigits) + " --> " +
                                            timeText(e.finishDigits));
        return times;
    }
    // The text names the step that Undo would take back, so the tests use it both to see that a
    // command made a step and to see that a refused one made none.
    QString undoText() const { return find<QAction>(*window, "undoAction")->text(); }
    void run(const char* action) { find<QAction>(*window, action)->trigger(); }

    // The rates are passed on as typed text, which lets a test enter "24000/1001" or "fast". The
    // lambda captures by value, so it does not depend on how long the caller's strings live.
    void changeFrameRate(const QString& from, const QString& to, bool selectedOnly = false) {
        answerWhenShown<FrameRateDialog>([=](FrameRateDialog& d) {
            find<QComboBox>(d, "fromRateBox")->setCurrentText(from);
            find<QComboBox>(d, "toRateBox")->setCurrentText(to);
            find<QRadioButton>(d, selectedOnly ? "selectedRowsRadio" : "allEntriesRadio")
                ->setChecked(true);
            find<QPushButton>(d, "okButton")->click();
        });
        // Callers compare the list right after this call, so they rely on the dialog having been
        // answered and the change made or refused by the time the action returns.
        run("changeFrameRateAction");
    }

    // Typed entry numbers, when given, replace those the dialog offers.
    void synchronise(const QString& firstTime, const QString& secondTime, int first = 0,
                     int second = 0) {
        answerWhenShown<TwoPointDialog>([=](TwoPointDialog& d) {
            // Entry numbers count from 1, so 0 is free to mean "keep the number offered". The
            // numbers go in before the times because a changed number makes the dialog put that
            // entry's own start in the time field, which would replace a time typed earlier.
            if (first)
                find<QSpinBox>(d, "firstEntryBox")->setValue(first);
            if (second)
                find<QSpinBox>(d, "secondEntryBox")->setValue(second);
            find<QLineEdit>(d, "firstTimeEdit")->setText(firstTime);
            find<QLineEdit>(d, "secondTimeEdit")->setText(secondTime);
            find<QPushButton>(d, "okButton")->click();
        });
        run("synchroniseTwoPointsAction");
    }

    // Rows count from 1 and both ends are included. The amount must hold four texts, in the order
    // hours, minutes, seconds, milliseconds; they stay texts so that a value such as "24" hours
    // reaches the program's own check.
    void shiftRows(int top, int bottom, const QStringList& amount, bool later) {
        controls.entryTable->selectRows(top, bottom);
        answerWhenShown<ShiftDialog>([=](ShiftDialog& dialog) {
            DialogControls d(dialog);
            d.hoursEdit->setText(amount[0]);
            d.minutesEdit->setText(amount[1]);
            d.secondsEdit->setText(amount[2]);
            d.millisecondsEdit->setText(amount[3]);
            (later ? d.laterRadio : d.earlierRadio)->setChecked(true);
            d.okButton->click();
        });
        run("shiftSelectedRowsAction");
    }
};

// The refusals are compared as whole lines of the dialog log, prefix included, so a change to the
// wording in the program has to be made here too.
const QString kOverlap =
    "message: Error: The new times would overlap a neighbouring entry! Nothing was changed.";
const QString kOutOfRange = "message: Error: The new times would fall outside 00:00:00:000 to "
                            "99:59:59:999! Nothing was changed.";

} // namespace

// Each test makes its own RetimeWindow and fills it through open(), so no list or undo history
// passes from one test to the next.
class ListRetimingTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void frameRateChangeIsExact();
    void frameRateChangeRefusesWhatTheListCannotHold();
    void frameRateOfferedIsTheVideos();
    void twoPointsGiveTheLineThroughThem();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once for each
    // row, so the two names must be changed together.
    void twoPointsRefusals_data();
    void twoPointsRefusals();
    void shiftSelectedRowsMovesThemAlone();
    void shiftSelectedRowsRefusals_data();
    void shiftSelectedRowsRefusals();

private:
    void open(RetimeWindow& w, const QStringList& timeLines);

    // Replaced before each test; letting go of the old directory removes it with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and each data row, and does not run the test if the
// check in here fails.
void ListRetimingTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Points the cache at the test's own directory, so that what is kept there by this variable
    // neither comes from an earlier test nor lands in the user's cache.
    qputenv("XDG_CACHE_HOME", m_dir->filePath("cache").toUtf8());
}

// Loads the list through the Open action, as a user would. The file name has to be queued before
// the trigger, since the action asks for it at once.
void ListRetimingTest::open(RetimeWindow& w, const QStringList& timeLines) {
    const QString name = m_dir->filePath("list.srt");
    writeBytes(name, subtitleFile(timeLines));
    w.dialogs.openAnswers.push_back(name);
    w.controls.openSubtitleAction->trigger();
    // Opening leaves a line in the log. It is cleared so that tests can compare the log with just
    // the messages of the command under test.
    w.dialogs.log.clear();
}

// From 25 to 23.976 every time becomes t * 25 * 1001 / 24000, rounded to the millisecond.
void ListRetimingTest::frameRateChangeIsExact() {
    RetimeWindow w;
    open(w, {"00:00:01:000 --> 00:00:02:000", "01:00:00:000 --> 01:00:01:000"});
    const QStringList before = w.times();
    w.changeFrameRate("25", "23.976");
    // 1000 ms becomes 1042.708, so 1043; 2000 ms becomes 2085.417, so 2085. The hour tells the
    // exact rate from its rounded name: 25 * 1001 / 24000 gives 3753750 ms, while 25 / 23.976
    // would give about 3753754.
    const QStringList slower = {"00:00:01:043 --> 00:00:02:085", "01:02:33:750 --> 01:02:34:793"};
    QCOMPARE(w.times(), slower);
    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(w.undoText(), QString("Undo Change frame rate"));
    w.run("undoAction");
    QCOMPARE(w.times(), before);
    // The rate typed as a fraction is the same rate.
    w.changeFrameRate("25", "24000/1001");
    QCOMPARE(w.times(), slower);
    // The table's cell is checked as well as the document, after a flush. Row 2 is the second
    // entry.
    w.controls.entryTable->flush();
    QCOMPARE(w.controls.entryTable->cell(0, 2), QString("01:02:33:750"));
}

void ListRetimingTest::frameRateChangeRefusesWhatTheListCannotHold() {
    RetimeWindow w;
    open(w, {"00:00:01:000 --> 00:00:02:000", "00:00:03:000 --> 00:00:04:000",
             "98:00:00:000 --> 98:00:01:000"});
    const QStringList before = w.times();
    const QString undo = w.undoText();
    w.changeFrameRate("25", "fast");
    w.changeFrameRate("2 5", "25");
    // The last entry makes this one fail: 98 hours * 25 / 24 is 102 hours 5 minutes, past the
    // largest time. The two entries before it would fit, but the whole change is refused.
    w.changeFrameRate("25", "24");
    // The first row alone, slowed so much that it would run into the second.
    w.controls.entryTable->selectRows(1, 1);
    // The factor is 50 / 20 = 2.5, so 1 s to 2 s would become 2.5 s to 5 s, while the second entry
    // starts at 3 s.
    w.changeFrameRate("50", "20", true);
    QCOMPARE(w.dialogs.log,
             QStringList({"message: Error: 'fast' is not a frame rate!",
                          "message: Error: '2 5' is not a frame rate!", kOutOfRange, kOverlap}));
    QCOMPARE(w.times(), before);
    // The text is still that of the step before, so none of the four refused changes left a step
    // for Undo.
    QCOMPARE(w.undoText(), undo);
    // The first row alone, faster: nothing stands in its way.
    w.changeFrameRate("25", "50", true);
    QCOMPARE(w.times()[0], QString("00:00:00:500 --> 00:00:01:000"));
    QCOMPARE(w.times().mid(1), before.mid(1));
}

void ListRetimingTest::frameRateOfferedIsTheVideos() {
    RetimeWindow w;
    TimelineControls timeline(*w.window);
    w.dialogs.openAnswers = {clipAtRate(*m_dir, 30)};
    w.controls.openVideoAction->trigger();
    // The rate is not there as soon as the action returns, so the test waits up to 20 s for it
    // before it opens the dialog that should offer it.
    QTRY_COMPARE_WITH_TIMEOUT(timeline.video.frameRate(), 30.0, 20000);
    answerWhenShown<FrameRateDialog>([](FrameRateDialog& d) {
        QCOMPARE(find<QComboBox>(d, "toRateBox")->currentText(), QString("30"));
        // No list was opened here, so there are no selected rows to limit the change to.
        QVERIFY(!find<QRadioButton>(d, "selectedRowsRadio")->isEnabled());
        find<QPushButton>(d, "cancelButton")->click();
    });
    w.run("changeFrameRateAction");
    // The one line comes from opening the video; cancelling the dialog adds no message.
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

// 10 s and 110 s are to be 12 s and 112.5 s: every time t becomes 12 + (t - 10) * 1.005.
void ListRetimingTest::twoPointsGiveTheLineThroughThem() {
    RetimeWindow w;
    open(w, {"00:00:00:000 --> 00:00:00:500", "00:00:10:000 --> 00:00:11:000",
             "00:01:00:000 --> 00:01:01:000", "00:01:50:000 --> 00:01:51:000"});
    const QStringList before = w.times();
    // The first and the last selected row are offered, with their starts.
    w.controls.entryTable->selectRows(2, 4);
    answerWhenShown<TwoPointDialog>([](TwoPointDialog& d) {
        QCOMPARE(find<QSpinBox>(d, "firstEntryBox")->value(), 2);
        QCOMPARE(find<QSpinBox>(d, "secondEntryBox")->value(), 4);
        QCOMPARE(find<QLabel>(d, "secondStartNow")->text(),
                 QString("starts now at 00:01:50:000, should start at"));
        QCOMPARE(find<QLineEdit>(d, "firstTimeEdit")->text(), QString("00:00:10:000"));
        // The offered times are the present starts, so the new ones are typed over them. The slope
        // is (112.5 - 12) / (110 - 10) = 1.005.
        find<QLineEdit>(d, "firstTimeEdit")->setText("00:00:12:000");
        find<QLineEdit>(d, "secondTimeEdit")->setText("00:01:52:500");
        find<QPushButton>(d, "okButton")->click();
    });
    w.run("synchroniseTwoPointsAction");
    // The line also runs on outside the two points: the first entry's start becomes 12 - 10 *
    // 1.005 = 1.950 s. Its finish comes to exactly 2452.5 ms, and the expected 2452 pins down
    // which way that half goes.
    const QStringList synchronised = {
        "00:00:01:950 --> 00:00:02:452", "00:00:12:000 --> 00:00:13:005",
        "00:01:02:250 --> 00:01:03:255", "00:01:52:500 --> 00:01:53:505"};
    QCOMPARE(w.times(), synchronised);
    QCOMPARE(w.undoText(), QString("Undo Synchronise two points"));
    // Takes the list back to its first times, so that the second round below can expect the same
    // result.
    w.run("undoAction");
    QCOMPARE(w.times(), before);

    // With one row selected the first and last entries are offered; typed numbers take their
    // place, and the offered time follows the number.
    w.controls.entryTable->selectRows(3, 3);
    answerWhenShown<TwoPointDialog>([](TwoPointDialog& d) {
        QCOMPARE(find<QSpinBox>(d, "firstEntryBox")->value(), 1);
        QCOMPARE(find<QSpinBox>(d, "secondEntryBox")->value(), 4);
        find<QSpinBox>(d, "firstEntryBox")->setValue(2);
        QCOMPARE(find<QLineEdit>(d, "firstTimeEdit")->text(), QString("00:00:10:000"));
        find<QLineEdit>(d, "firstTimeEdit")->setText("00:00:12:000");
        find<QLineEdit>(d, "secondTimeEdit")->setText("00:01:52:500");
        find<QPushButton>(d, "okButton")->click();
    });
    w.run("synchroniseTwoPointsAction");
    QCOMPARE(w.times(), synchronised);
    QCOMPARE(w.dialogs.log, QStringList());
}

void ListRetimingTest::twoPointsRefusals_data() {
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("answer"); // first number, its time, second number, its time
    QTest::addColumn<QString>("shown");
    const QStringList three = {"00:00:10:000 --> 00:00:11:000", "00:00:20:000 --> 00:00:21:000",
                               "00:00:30:000 --> 00:00:31:000"};
    // An empty answer marks a row where the command must refuse before it shows its dialog.
    QTest::newRow("one entry") << QStringList{three[0]} << QStringList()
                               << "message: Error: Synchronising two points needs two entries!";
    QTest::newRow("a time that is no time")
        << three << QStringList{"1", "00:0x:10:000", "3", "00:00:30:000"}
        << "error: '0x' is not a valid integer value";
    // With both points on entry 2 the distance between the starts is 0, so no slope can be worked
    // out.
    QTest::newRow("the same entry twice")
        << three << QStringList{"2", "00:00:10:000", "2", "00:00:30:000"}
        << "message: Error: The two entries start at the same time, so they give no line!";
    QTest::newRow("the order turned round")
        << three << QStringList{"1", "00:00:30:000", "3", "00:00:10:000"}
        << "message: Error: The two new times must come in the order of the two entries' starts!";
    // Both typed times are valid, but the line through them has a slope of 25 / 10 = 2.5 and would
    // put the first entry, now at 10 s, at 5 - 10 * 2.5 = -20 s.
    QTest::newRow("before the video starts")
        << three << QStringList{"2", "00:00:05:000", "3", "00:00:30:000"} << kOutOfRange;
}

void ListRetimingTest::twoPointsRefusals() {
    QFETCH(QStringList, list);
    QFETCH(QStringList, answer);
    QFETCH(QString, shown);
    RetimeWindow w;
    open(w, list);
    const QStringList before = w.times();
    const QString undo = w.undoText();
    if (answer.isEmpty()) {
        // Starts as true, so the check below passes only once the helper has cleared it;
        // processEvents lets queued events run first. Should the dialog come up after all, reject
        // closes it, so that the test fails instead of hanging.
        bool asked = true;
        answerWhenShown<TwoPointDialog>([](TwoPointDialog& d) { d.reject(); }, &asked);
        w.run("synchroniseTwoPointsAction");
        QCoreApplication::processEvents();
        QVERIFY(!asked);
    } else {
        w.synchronise(answer[1], answer[3], answer[0].toInt(), answer[2].toInt());
    }
    QCOMPARE(w.dialogs.log, QStringList({shown}));
    QCOMPARE(w.times(), before);
    QCOMPARE(w.undoText(), undo);
}

void ListRetimingTest::shiftSelectedRowsMovesThemAlone() {
    RetimeWindow w;
    open(w, {"00:00:01:000 --> 00:00:02:000", "00:00:03:000 --> 00:00:04:000",
             "00:00:05:000 --> 00:00:06:000", "30:00:00:000 --> 30:00:01:000"});
    const QStringList before = w.times();
    // Rows 2 and 3 move together by one second. Row 2 then ends at 5 s, where row 3 used to start,
    // which is allowed because row 3 moves as well.
    w.shiftRows(2, 3, {"0", "0", "1", "0"}, true);
    QCOMPARE(w.times(),
             QStringList({"00:00:01:000 --> 00:00:02:000", "00:00:04:000 --> 00:00:05:000",
                          "00:00:06:000 --> 00:00:07:000", "30:00:00:000 --> 30:00:01:000"}));
    QCOMPARE(w.undoText(), QString("Undo Shift selected rows"));
    // Eltol's amount stays the one it last used.
    QCOMPARE(w.document.shiftAmount(), ShiftAmount());
    w.run("undoAction");
    QCOMPARE(w.times(), before);
    // Past the day that Eltol stops at, up to what a time text shows.
    w.shiftRows(4, 4, {"1", "0", "0", "0"}, true);
    QCOMPARE(w.times()[3], QString("31:00:00:000 --> 31:00:01:000"));
    QCOMPARE(w.dialogs.log, QStringList());
}

void ListRetimingTest::shiftSelectedRowsRefusals_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QStringList>("amount");
    QTest::addColumn<bool>("later");
    QTest::addColumn<QString>("shown");
    // The first entry would land on 3.001 s to 4.001 s, across the second one at 3 s to 4 s.
    QTest::newRow("into the next entry")
        << 1 << 1 << QStringList{"0", "0", "2", "1"} << true << kOverlap;
    // One millisecond too far: the second entry would start at 1.999 s, before the first ends at 2
    // s.
    QTest::newRow("into the previous entry")
        << 2 << 2 << QStringList{"0", "0", "1", "1"} << false << kOverlap;
    // Again by one millisecond: 1.000 s less 1.001 s is below zero.
    QTest::newRow("before the start")
        << 1 << 1 << QStringList{"0", "0", "1", "1"} << false << kOutOfRange;
    // 98:30 plus two hours is 100:30, which the two digits for hours cannot show.
    QTest::newRow("past 99:59:59:999")
        << 3 << 3 << QStringList{"2", "0", "0", "0"} << true << kOutOfRange;
    // Refused for the amount itself, whatever the entries are, which is why the log line begins
    // with "error:" and not with "message:".
    QTest::newRow("an amount that is no time, as Eltol says")
        << 1 << 1 << QStringList{"24", "0", "0", "0"} << true
        << "error: Invalid argument to time encode";
    // The list has three entries, so row 4 is empty; the test takes its other branch for this row.
    QTest::newRow("no entry in the rows") << 4 << 4 << QStringList{"0", "0", "1", "0"} << true
                                          << "message: Error: The selected rows hold no entries!";
}

void ListRetimingTest::shiftSelectedRowsRefusals() {
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QStringList, amount);
    QFETCH(bool, later);
    QFETCH(QString, shown);
    RetimeWindow w;
    open(w, {"00:00:01:000 --> 00:00:02:000", "00:00:03:000 --> 00:00:04:000",
             "98:30:00:000 --> 98:30:01:000"});
    const QStringList before = w.times();
    const QString undo = w.undoText();
    // A selection below the last entry must be refused without asking for an amount, so the rows
    // are selected here directly and the dialog is expected not to appear.
    if (top > w.document.count()) {
        bool asked = true;
        w.controls.entryTable->selectRows(top, bottom);
        answerWhenShown<ShiftDialog>([](ShiftDialog& d) { d.reject(); }, &asked);
        w.run("shiftSelectedRowsAction");
        QCoreApplication::processEvents();
        QVERIFY(!asked);
    } else {
        w.shiftRows(top, bottom, amount, later);
    }
    QCOMPARE(w.dialogs.log, QStringList({shown}));
    QCOMPARE(w.times(), before);
    // Together with the unchanged times, this shows that a refused shift leaves no step for Undo.
    QCOMPARE(w.undoText(), undo);
}

// Supplies main with the application object that widgets need. The include after it brings in the
// moc code, needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ListRetimingTest)
#include "ListRetimingTest.moc"
