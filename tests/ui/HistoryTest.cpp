// Undo and Redo of every change of the list, and Replace selected row, over a fake player.
#include "core/RecoveryFolder.h"
#include "tests/ui/AnswerDialog.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"
#include "ui/ApplicationSetup.h"
#include "ui/EditHistory.h"
#include "ui/FixTimingDialog.h"
#include "ui/FrameRateDialog.h"
#include "ui/TwoPointDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Drives the main window's own actions and buttons with dialog answers queued in advance, then
// compares text snapshots of the list and table before and after each step of the history. Answers
// and timers have to be in place before an action is triggered, because the dialog comes up during
// that call. Tests that open a subtitle file write it to a temporary folder first, and that
// opening counts as a step of its own. Where many changes share one check, a data slot stores each
// change as a function and the test runs it on a fresh window.
const QByteArray sixEntries = "1\r\n00:00:01:000 --> 00:00:02:000\r\none\r\n\r\n"
                              "2\r\n00:00:03:000 --> 00:00:04:000\r\ntwo\r\nlines\r\n\r\n"
                              "3\r\n00:00:05:000 --> 00:00:06:000\r\nthree\r\n\r\n"
                              "4\r\n00:00:07:000 --> 00:00:08:000\r\nfour\r\n\r\n"
                              "5\r\n00:00: 9:000 --> 00:00:10:000\r\nfive\r\n\r\n"
                              "6\r\n00:00:11:000 --> 00:00:12:000\r\nsix\r\n\r\n";

// The list and every cell of every row of the table, the row count with them.
QStringList state(TestWindow& w) {
    // Entries come first, one line each, so a test can take just the list with mid(). The lines
    // after them cover the table, so an undo that restored the list but left stale cells on screen
    // would fail the comparison.
    QStringList lines;
    for (const SubtitleEntry& e : w.document.entries())
        lines << QString::fromStdString(timeText(e.startDigits) + " " + timeText(e.finishDigits) +
                                        " " + std::string(e.firstLine.view()) + "|" +
                                        std::string(e.secondLine.view()));
    // Opening a file may change the charset as well as the entries, so it belongs to what a step
    // has to bring back.
    lines << QStringLiteral("charset %1, %2 rows")
                 .arg(QString::fromStdString(w.document.charset().name()))
                 .arg(w.controls.entryTable->rowCount());
    return lines + tableRows(w.controls, 0, "|");
}

// Answers the shift dialog once it shows.
void shiftWhenAsked(MainWindow& window, const QString& seconds, bool later) {
    // The dialog is looked up before it is shown, so it has to exist already as a child of the
    // window. The zero timer fires only when an event loop runs again, by which time this function
    // has returned; the lambda therefore captures copies. Call this before triggering the shift.
    auto* dialog = find<ShiftDialog>(window, "shiftDialog");
    QTimer::singleShot(0, dialog, [dialog, seconds, later] {
        DialogControls d(*dialog);
        d.secondsEdit->setText(seconds);
        (later ? d.laterRadio : d.earlierRadio)->setChecked(true);
        d.okButton->click();
    });
}

QAction* action(TestWindow& w, const char* name) {
    return find<QAction>(*w.window, name);
}

} // namespace

class HistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyChangeComesBack_data();
    void everyChangeComesBack();
    void keysGoToTheFieldWhileItHasTypingToTakeBack();
    void replaceRefusesAsAddAndRemoveDo_data();
    void replaceRefusesAsAddAndRemoveDo();
    void anewStepDropsWhatWasTakenBack();
    void historyKeepsTheNewestSteps();
    void anOpeningTakenBackLeavesTheSubtitleOpened_data();
    void anOpeningTakenBackLeavesTheSubtitleOpened();

private:
    QString file(const char* name, const QByteArray& bytes);
    void open(TestWindow& w, const QByteArray& bytes);

    // Qt reads where settings go once per run.
    QTemporaryDir m_config;
    // Replaced in init(), so each test, and each data row, gets an empty folder and the previous
    // one is deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void HistoryTest::initTestCase() {
    // The program's own names, under which its settings are kept, and never the user's folder.
    setUpApplication();
    QVERIFY(m_config.isValid());
    // This runs before any test builds a window, and the folder is a member of the test object, so
    // it outlives every window that keeps settings in it.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
}

void HistoryTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString HistoryTest::file(const char* name, const QByteArray& bytes) {
    const QString path = m_dir->filePath(QString::fromLatin1(name));
    writeBytes(path, bytes);
    return path;
}

// Leaves one step in the history, the opening, which tests have to count when they undo down to
// nothing.
void HistoryTest::open(TestWindow& w, const QByteArray& bytes) {
    w.dialogs.openAnswers.push_back(file("start.srt", bytes));
    w.controls.openSubtitleAction->trigger();
}

using Command = std::function<void(HistoryTest&, TestWindow&)>;

// Each row gives the name that must follow "Undo " and "Redo " in the menu, and the command that
// makes the step. The commands are only stored here and run later in everyChangeComesBack, so they
// capture nothing and get the test and window as arguments.
void HistoryTest::everyChangeComesBack_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<Command>("command");

    // 2.1 to 2.9 s fits the gap between the first entry's finish at 2 s and the second's start at
    // 3 s, so the Add is not refused for an overlap.
    QTest::newRow("add") << "Add" << Command([](HistoryTest&, TestWindow& w) {
        setFields(w.controls, "00:00:02:100", "00:00:02:900", "new", "line");
        w.controls.addEntryButton->click();
    });
    // The finish field stays empty; the player stands at 2.9 s, still short of the second entry's
    // start at 3 s.
    QTest::newRow("finish and start next") << "Add" << Command([](HistoryTest&, TestWindow& w) {
        setFields(w.controls, "00:00:02:100", "", "chained");
        w.player->position = 2.9;
        action(w, "finishAndStartNextAction")->trigger();
    });
    // Table rows count entries from 1, so row 6 is the sixth and last entry. Removing asks first,
    // hence the queued confirmation.
    QTest::newRow("remove a row past the fixed ones")
        << "Remove" << Command([](HistoryTest&, TestWindow& w) {
               w.dialogs.confirmAnswers.push_back(true);
               w.controls.entryTable->selectRows(6, 6);
               w.controls.removeRowButton->click();
           });
    // The second entry moves from 3 s to 13 s, past the last finish at 12 s, so both its times and
    // its text have to come back.
    QTest::newRow("replace") << "Replace" << Command([](HistoryTest&, TestWindow& w) {
        w.controls.entryTable->selectRows(2, 2);
        setFields(w.controls, "00:00:13:000", "00:00:14:000", "moved");
        action(w, "replaceRowAction")->trigger();
    });
    // The bytes e1 and ed followed by plain letters are not valid UTF-8, so this case also
    // exercises the charset line of the snapshot. The escapes end where they should because r and
    // z are not hex digits.
    QTest::newRow("open a shorter file")
        << "Open subfile" << Command([](HistoryTest& t, TestWindow& w) {
               w.dialogs.openAnswers.push_back(t.file(
                   "short.srt", "1\r\n00:01:00:000 --> 00:01:01:000\r\n\xe1rv\xedz\r\n\r\n"));
               w.controls.openSubtitleAction->trigger();
           });
    // With no answer queued the file dialog counts as cancelled. The test still expects the list
    // or table to differ afterwards and an "Open subfile" step that brings the six entries back.
    QTest::newRow("open cancelled")
        << "Open subfile"
        << Command([](HistoryTest&, TestWindow& w) { w.controls.openSubtitleAction->trigger(); });
    QTest::newRow("import") << "Import" << Command([](HistoryTest& t, TestWindow& w) {
        w.dialogs.importAnswers.push_back(
            t.file("other.srt", "1\n00:00:01,000 --> 00:00:02,000\nimported\n\n"));
        action(w, "importAction")->trigger();
    });
    QTest::newRow("append") << "Hozzáfüz" << Command([](HistoryTest& t, TestWindow& w) {
        w.dialogs.openAnswers.push_back(
            t.file("more.srt", "1\r\n00:00:20:000 --> 00:00:21:000\r\nmore\r\n\r\n"));
        w.controls.appendSubtitleAction->trigger();
    });
    QTest::newRow("shift") << "Eltol" << Command([](HistoryTest&, TestWindow& w) {
        shiftWhenAsked(*w.window, "30", true);
        w.controls.shiftAction->trigger();
    });
    // Emitting the view's signal replaces a mouse drag. 2.5 to 4.5 s fits between the first
    // entry's finish at 2 s and the third's start at 5 s.
    QTest::newRow("retime on the timeline") << "Retime" << Command([](HistoryTest&, TestWindow& w) {
        TimelineControls timeline(*w.window);
        emit timeline.view->retimeRequested(1, 2.5, 4.5);
    });
    // Each of these retimes the entry written with a blank in its start, too.
    QTest::newRow("fix timing") << "Fix timing" << Command([](HistoryTest&, TestWindow& w) {
        answerWhenShown<FixTimingDialog>([](FixTimingDialog& d) {
            find<QCheckBox>(d, "leadOutCheck")->click();
            // The preview may follow the click with a delay, so the count is polled. If it never
            // arrives, the macro leaves only this lambda, and Apply is not pressed.
            QTRY_COMPARE(find<QLabel>(d, "leadOutCount")->text(), QString("6 entries"));
            find<QPushButton>(d, "applyButton")->click();
        });
        action(w, "fixTimingAction")->trigger();
    });
    QTest::newRow("change frame rate")
        << "Change frame rate" << Command([](HistoryTest&, TestWindow& w) {
               answerWhenShown<FrameRateDialog>([](FrameRateDialog& d) {
                   find<QComboBox>(d, "toRateBox")->setCurrentText("50");
                   find<QPushButton>(d, "okButton")->click();
               });
               action(w, "changeFrameRateAction")->trigger();
           });
    QTest::newRow("synchronise two points")
        << "Synchronise two points" << Command([](HistoryTest&, TestWindow& w) {
               answerWhenShown<TwoPointDialog>([](TwoPointDialog& d) {
                   find<QLineEdit>(d, "secondTimeEdit")->setText("00:00:13:000");
                   find<QPushButton>(d, "okButton")->click();
               });
               action(w, "synchroniseTwoPointsAction")->trigger();
           });
    QTest::newRow("shift selected rows")
        << "Shift selected rows" << Command([](HistoryTest&, TestWindow& w) {
               // Rows 4 and 5 move from 7-8 and 9-10 s to 8-9 and 10-11 s, so the last one just
               // touches the sixth entry's start at 11 s without overlapping it.
               w.controls.entryTable->selectRows(4, 5);
               shiftWhenAsked(*w.window, "1", true);
               action(w, "shiftSelectedRowsAction")->trigger();
           });
}

void HistoryTest::everyChangeComesBack() {
    QFETCH(QString, step);
    QFETCH(Command, command);
    TestWindow w;
    open(w, sixEntries);
    QAction* undo = action(w, "undoAction");
    QAction* redo = action(w, "redoAction");
    undo->trigger(); // the opening itself is a step, taken back before the case starts
    QCOMPARE(w.document.count(), 0);
    redo->trigger();
    const QStringList before = state(w);
    QCOMPARE(w.document.count(), 6);

    command(*this, w);
    const QStringList after = state(w);
    // A command that did nothing would pass every comparison below, so the change itself is
    // checked first.
    QVERIFY(after != before);
    QCOMPARE(undo->text(), "Undo " + step);
    QVERIFY(!redo->isEnabled());

    // The fields stay as they are whatever is taken back.
    setFields(w.controls, "typed", "by", "the", "user");
    // The second round shows that a redone step can be undone again and still gives the same
    // states.
    for (int round = 0; round < 2; ++round) {
        undo->trigger();
        QCOMPARE(state(w), before);
        QCOMPARE(redo->text(), "Redo " + step);
        redo->trigger();
        QCOMPARE(state(w), after);
    }
    QCOMPARE(fieldTexts(w.controls), QStringList({"typed", "by", "the", "user"}));
    QVERIFY(!w.dialogs.log.join('\n').contains("error"));
}

void HistoryTest::keysGoToTheFieldWhileItHasTypingToTakeBack() {
    TestWindow w;
    WindowControls& f = w.controls;
    // Keys reach a focused field only in an active window, so the window is shown and activated
    // before any key is sent.
    w.window->show();
    QApplication::setActiveWindow(w.window.get());
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    setFields(f, "00:00:01:000", "00:00:02:000", "one");
    f.addEntryButton->click();
    QCOMPARE(w.document.count(), 1);

    // Text set by the program is no typing: the key takes the Add back, even from a field.
    f.firstLineEdit->setFocus();
    QTest::keyClick(f.firstLineEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.document.count(), 0);
    QTest::keyClick(f.firstLineEdit, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.document.count(), 1);

    // Typing is the field's own to take back first.
    QTest::keyClicks(f.firstLineEdit, "x");
    // The Add, its undo and its redo left "one" in the field, so the typed letter lands after it.
    QCOMPARE(f.firstLineEdit->text(), "onex");
    QTest::keyClick(f.firstLineEdit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.firstLineEdit->text(), "one");
    QCOMPARE(w.document.count(), 1);
    QTest::keyClick(f.firstLineEdit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.firstLineEdit->text(), "onex");
    QCOMPARE(w.document.count(), 1);

    // From the table the keys always reach the list.
    f.entryTable->setFocus();
    QTest::keyClick(f.entryTable, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.document.count(), 0);
    QTest::keyClick(f.entryTable, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.document.count(), 1);
    // Ctrl+R replaces the entry from the fields: the count stays 1 while the text becomes "onex",
    // because undo and redo from the table did not touch what was typed.
    QTest::keyClick(f.entryTable, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).firstLine, "onex");
    QCOMPARE(f.entryTable->cell(2, 1), "onex");
}

void HistoryTest::replaceRefusesAsAddAndRemoveDo_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QStringList>("fields");
    // The whole log line, the kind of message and then its text, compared letter for letter, so
    // the spelling here has to match the program's.
    QTest::addColumn<QString>("shown");

    // Valid times for row 2: they overlap only the entry being replaced and end before the third
    // starts at 5 s. The refusals that use them therefore come from the chosen rows.
    const QStringList fine = {"00:00:03:500", "00:00:04:500", "x", ""};
    // Cuts the file just before its third entry, leaving two.
    const QByteArray two = sixEntries.left(sixEntries.indexOf("3\r\n00:00:05"));
    QTest::newRow("two rows") << sixEntries << 2 << 3 << fine
                              << "message: Plesae choose just 1 rows!";
    // Row 4 stands for index 3, the number in the message. The times also overlap the second
    // entry, so this expects the row to be refused before the times are compared.
    QTest::newRow("a row without an entry")
        << two << 4 << 4 << fine << "error: List index out of bounds (3)";
    // One millisecond past the third entry's start at 5 s is enough to be refused.
    QTest::newRow("meets the next entry")
        << sixEntries << 2 << 2 << QStringList({"00:00:03:000", "00:00:05:001", "x", ""})
        << "message: Error: The time intervall is not correct! The intervall is in other "
           "intervall!";
    QTest::newRow("start after finish")
        << sixEntries << 2 << 2 << QStringList({"00:00:04:000", "00:00:03:000", "x", ""})
        << "message: Error: The intervall not correct! The start time smaller then finish time!";
    // The start would also lie after the finish, so the expected error shows that the numbers are
    // read before their order is checked.
    QTest::newRow("no number") << sixEntries << 2 << 2
                               << QStringList({"00:0x:04:000", "00:00:03:000", "x", ""})
                               << "error: '0x' is not a valid integer value";
}

void HistoryTest::replaceRefusesAsAddAndRemoveDo() {
    QFETCH(QByteArray, list);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QStringList, fields);
    QFETCH(QString, shown);
    TestWindow w;
    open(w, list);
    const QStringList before = state(w);
    const QString undoText = action(w, "undoAction")->text();
    w.controls.entryTable->selectRows(top, bottom);
    setFields(w.controls, fields[0], fields[1], fields[2], fields[3]);
    // Drops the "open" left by opening the list, so only what the replacement shows remains.
    w.dialogs.log.clear();

    action(w, "replaceRowAction")->trigger();
    QCOMPARE(w.dialogs.log, QStringList({shown}));
    QCOMPARE(state(w), before);
    // An unchanged undo text means the refused replacement recorded no step.
    QCOMPARE(action(w, "undoAction")->text(), undoText);
}

void HistoryTest::anewStepDropsWhatWasTakenBack() {
    TestWindow w;
    open(w, sixEntries);
    setFields(w.controls, "00:00:20:000", "00:00:21:000", "a");
    w.controls.addEntryButton->click();
    action(w, "undoAction")->trigger();
    QVERIFY(action(w, "redoAction")->isEnabled());

    setFields(w.controls, "00:00:22:000", "00:00:23:000", "b");
    w.controls.addEntryButton->click();
    QVERIFY(!action(w, "redoAction")->isEnabled());
    QCOMPARE(action(w, "redoAction")->text(), "Redo");
    // Two steps are left, the opening and the Add of "b"; the undone Add of "a" must not come back
    // as a third.
    action(w, "undoAction")->trigger();
    action(w, "undoAction")->trigger();
    QCOMPARE(w.document.count(), 0);
    QVERIFY(!action(w, "undoAction")->isEnabled());
    QCOMPARE(action(w, "undoAction")->text(), "Undo");
}

void HistoryTest::historyKeepsTheNewestSteps() {
    TestWindow w;
    const int adds = EditHistory::kMaxSteps + 5;
    QStringList kept;
    for (int i = 0; i < adds; ++i) {
        // With five steps too many, this is the state before the sixth Add, when the list holds
        // five entries. The steps for those five fall out of the history, so undoing everything
        // must stop here, not at an empty list.
        if (i == adds - EditHistory::kMaxSteps)
            kept = state(w);
        // Entry i runs from i to i + 0.5 s, so none overlaps another and every Add makes a step.
        setFields(w.controls, QString::fromStdString(timeText(digitsFromSeconds(i))),
                  QString::fromStdString(timeText(digitsFromSeconds(i + 0.5))), "t");
        w.controls.addEntryButton->click();
    }
    QCOMPARE(w.document.count(), adds);
    int undone = 0;
    while (action(w, "undoAction")->isEnabled()) {
        action(w, "undoAction")->trigger();
        ++undone;
    }
    QCOMPARE(undone, EditHistory::kMaxSteps);
    QCOMPARE(state(w), kept);
}

// Every row must leave exactly one entry starting at 60 s, since the shared test checks for that.
void HistoryTest::anOpeningTakenBackLeavesTheSubtitleOpened_data() {
    QTest::addColumn<Command>("opening");
    QTest::newRow("Open subfile") << Command([](HistoryTest& t, TestWindow& w) {
        w.dialogs.openAnswers.push_back(
            t.file("opened.srt", "1\r\n00:01:00:000 --> 00:01:01:000\r\nopened\r\n\r\n"));
        w.controls.openSubtitleAction->trigger();
    });
    QTest::newRow("Import") << Command([](HistoryTest& t, TestWindow& w) {
        w.dialogs.importAnswers.push_back(
            t.file("other.vtt", "WEBVTT\n\n01:00.000 --> 01:01.000\nimported\n\n"));
        action(w, "importAction")->trigger();
    });
    QTest::newRow("Recover entries") << Command([](HistoryTest& t, TestWindow& w) {
        const std::string folder = QFile::encodeName(t.m_dir->filePath("recovery")).toStdString();
        RecoveryFolder copies(folder);
        QVERIFY(copies.prepare());
        EntryList earlier;
        earlier.append(makeEntry(60, 61, "recovered"));
        // The copy has to be in the folder before the recover action looks for it. Its entry runs
        // from 60 to 61 s like those of the other rows.
        QVERIFY(copies.write("earlier", earlier, earlier.version(), TextCharset::utf8(), ""));
        w.window->keepRecoveryCopiesIn(folder);
        // Kept from now on: the list typed before needs no copy of its own.
        w.dialogs.recoveryAnswers.push_back(0);
        action(w, "recoverAction")->trigger();
    });
}

// Undo takes the list back, not the opening: Hozzáfüz and Eltol still work.
void HistoryTest::anOpeningTakenBackLeavesTheSubtitleOpened() {
    QFETCH(Command, opening);
    TestWindow w;
    // Typed with no file opened, so any opened state found later comes from the command under
    // test.
    setFields(w.controls, "00:00:01:000", "00:00:02:000", "typed");
    w.controls.addEntryButton->click();
    opening(*this, w);
    // One entry, not two: the opening replaced the typed entry instead of adding to it.
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).startSeconds, 60.0);
    action(w, "undoAction")->trigger();
    QCOMPARE(w.document.entryAt(0).firstLine.view(), "typed");

    w.dialogs.log.clear();
    w.dialogs.openAnswers.push_back(
        file("more.srt", "2\r\n00:00:05:000 --> 00:00:06:000\r\nappended\r\n\r\n"));
    w.controls.appendSubtitleAction->trigger();
    shiftWhenAsked(*w.window, "30", true);
    w.controls.shiftAction->trigger();
    // Only the append's file dialog is logged; a refusal from either action would add a message
    // here.
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    // Both entries are 30 s later: 1 s became 31 s and the appended 5 s became 35 s.
    QCOMPARE(state(w).mid(0, 2), QStringList({"00:00:31:000 00:00:32:000 typed|",
                                              "00:00:35:000 00:00:36:000 appended|"}));
    // Takes back the shift and then the append, and redoes the append; the subtitle must still
    // count as opened after going both ways.
    action(w, "undoAction")->trigger();
    action(w, "undoAction")->trigger();
    action(w, "redoAction")->trigger();
    QVERIFY(w.document.isOpened());
}

QTEST_MAIN(HistoryTest)
#include "HistoryTest.moc"
