// The keys for playback speed, playing around a boundary and chained entries, over a fake
// player: each runs its menu item's command from inside a text field too, changing exactly what
// it should; "Finish and start next" adds as "Add text to the grid" does.
#include "tests/ui/ClipAtRate.h"
#include "tests/ui/Keys.h"
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// The window and its list as a command leaves them.
QStringList outcome(TestWindow& w) {
    // Starts from what the dialogs logged, then adds the entries, the table's cells and the finish
    // field, so two windows compare equal only if all of these match in the same order. The start
    // field and the two text fields are left out; a caller that cares about them has to check them
    // itself.
    QStringList out = w.dialogs.log;
    for (const SubtitleEntry& e : w.document.entries())
        out << QString::fromStdString(timeText(e.startDigits) + " " + timeText(e.finishDigits) +
                                      " " + std::string(e.firstLine.view()) + " / " +
                                      std::string(e.secondLine.view()));
    w.controls.entryTable->flush();
    out << QString("rows: %1").arg(w.controls.entryTable->rowCount());
    // Row 0 is passed over, and cell() takes the column before the row. With a row count of 0 or 1
    // no cells are added, only the count above.
    for (int row = 1; row < w.controls.entryTable->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            out << w.controls.entryTable->cell(column, row);
    out << "finish field: " + w.controls.finishTimeEdit->text();
    return out;
}

} // namespace

// Qt Test finds the private slots by itself: initTestCase() runs once, init() before each test and
// again before each row of one with data. A slot whose name ends in _data fills the table that its
// namesake reads with QFETCH, so the two must stay paired by name and agree on column names and
// types.
class TimingKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void keys_data();
    void keys();
    void menuItemsFollowTheDescribedOnes();
    void speedStepsStopAtTheEnds();
    void playingReadsTheFieldsAsAddDoes_data();
    void playingReadsTheFieldsAsAddDoes();
    void finishAndStartNextAddsAsAddDoes_data();
    void finishAndStartNextAddsAsAddDoes();
    void nextStartIsTwoFramesOfTheVideoLater();

private:
    // Replaced in init(), which deletes the previous directory with its files, so no row finds a
    // file that another one wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TimingKeysTest::initTestCase() {
    // Set before the first window exists, so text formatted through the default locale doesn't
    // depend on the machine's settings.
    QLocale::setDefault(QLocale::c());
}

void TimingKeysTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Has to precede the making of a window, so that cache files looked up through this variable
    // land in the temporary directory and go away with it.
    qputenv("XDG_CACHE_HOME", m_dir->filePath("cache").toUtf8());
    // The environment belongs to the whole process: finishAndStartNextAddsAsAddDoes() sets this
    // variable and leaves it set, so it is cleared here for whatever runs next.
    qunsetenv("VANTREL_CHARSET");
}

void TimingKeysTest::keys_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("inGrid");
    QTest::addColumn<double>("speedBefore");
    QTest::addColumn<QStringList>("effects");

    const auto row = [](const char* name, QKeyCombination key, QStringList effects,
                        double speedBefore = 1, bool inGrid = false) {
        // The values must be streamed in the order of the addColumn() calls, which differs from
        // the order of the lambda's parameters; those put the often omitted ones last to give them
        // defaults.
        QTest::newRow(name) << key << inGrid << speedBefore << effects;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    row("Ctrl+Shift+Down", ctrlShift | Qt::Key_Down, {"speed: 0.75"});
    row("Ctrl+Shift+Up", ctrlShift | Qt::Key_Up, {"speed: 1.25"});
    row("Ctrl+Shift+Up in the grid", ctrlShift | Qt::Key_Up, {"speed: 1.25"}, 1, true);
    // Begins at 1.5, so that going back to 1 is a real change.
    row("Ctrl+0", Qt::ControlModifier | Qt::Key_0, {"speed: 1"}, 1.5);
    // The three ranges belong to one entry from 1 to 2 seconds: the entry itself, the second up to
    // its start (0 to 1) and the second from its finish (2 to 3).
    row("Ctrl+Shift+P", ctrlShift | Qt::Key_P, {"range: 1 to 2"});
    row("Ctrl+Shift+B", ctrlShift | Qt::Key_B, {"range: 0 to 1"});
    row("Ctrl+Shift+N", ctrlShift | Qt::Key_N, {"range: 2 to 3"});
    row("Ctrl+Shift+N in the grid", ctrlShift | Qt::Key_N, {"range: 2 to 3"}, 1, true);
    // The finish field gets 3.5 seconds and the next start lies 80 ms after it, at 3.580. The list
    // is compared whole, so a further effect would fail the row as surely as a missing one.
    const QStringList chained = {"firstLineEdit: ", "startTimeEdit: 00:00:03:580",
                                 "finishTimeEdit: 00:00:03:500", "entries: 2"};
    row("Ctrl+Shift+Return", ctrlShift | Qt::Key_Return, chained);
    // Qt reports the Enter key of the number pad as Key_Enter with KeypadModifier, not as
    // Key_Return, so it is a case of its own.
    row("Ctrl+Shift+Enter", ctrlShift | Qt::KeypadModifier | Qt::Key_Enter, chained);
}

void TimingKeysTest::keys() {
    QFETCH(QKeyCombination, key);
    QFETCH(bool, inGrid);
    QFETCH(double, speedBefore);
    QFETCH(QStringList, effects);

    TestWindow w;
    WindowControls& f = w.controls;
    // Set before the snapshot below is taken, so it doesn't count as an effect of the key.
    w.player->speedFactor = speedBefore;
    // The cast gives both branches of the conditional a common type; two unrelated widget pointers
    // would not compile.
    QWidget* target = inGrid ? static_cast<QWidget*>(f.entryTable) : f.firstLineEdit;
    prepareForKeys(w, target);

    const Effects before(w);
    press(target, key);
    QCOMPARE(before.seen(), effects);
    // The key must leave the focus where it was, in the grid as well as in the text field.
    QCOMPARE(QApplication::focusWidget(), target);
}

void TimingKeysTest::menuItemsFollowTheDescribedOnes() {
    TestWindow w;
    // Writes each action as its text followed by its shortcuts, and a separator as "--", so one
    // comparison covers wording, order, grouping and keys. An item added to or moved in either
    // menu has to be entered in the lists below.
    const auto items = [&](const char* menu) {
        QStringList seen;
        for (QAction* action : find<QMenu>(*w.window, menu)->actions()) {
            QString item = action->isSeparator() ? "--" : action->text();
            // Takes all the shortcuts, not just the first, since some items have two. PortableText
            // keeps the spelling the same on each platform.
            for (const QKeySequence& key : action->shortcuts())
                item += " | " + key.toString(QKeySequence::PortableText);
            seen << item;
        }
        return seen;
    };
    QCOMPARE(items("editMenu"),
             QStringList({"Hozzáfüz",
                          "Eltol",
                          "--",
                          "Undo | Ctrl+Z",
                          "Redo | Ctrl+Shift+Z | Ctrl+Y",
                          "--",
                          "Replace selected row | Ctrl+R",
                          "--",
                          "Finish and start next | Ctrl+Shift+Return | Ctrl+Shift+Enter",
                          "--",
                          "Fix timing…",
                          "Change frame rate…",
                          "Synchronise two points…",
                          "Shift selected rows…",
                          "--",
                          "Find… | Ctrl+F",
                          "Find next | F3",
                          "Replace… | Ctrl+H",
                          "--",
                          "Synchronise…"}));
    QCOMPARE(items("viewMenu"),
             QStringList({"Timeline | Ctrl+T", "Timing check", "Spelling", "--",
                          "Slower | Ctrl+Shift+Down", "Faster | Ctrl+Shift+Up",
                          "Normal speed | Ctrl+0", "--", "Play the entry | Ctrl+Shift+P",
                          "Play the second before the start | Ctrl+Shift+B",
                          "Play the second after the finish | Ctrl+Shift+N"}));
}

void TimingKeysTest::speedStepsStopAtTheEnds() {
    TestWindow w;
    showActive(*w.window);
    QWidget* field = w.controls.firstLineEdit;
    field->setFocus();
    const QKeyCombination slower = Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Down;
    const QKeyCombination faster = Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Up;
    // From 1 the first three presses give 1.25, 1.5 and 2; the other two are at the top and must
    // not reach the player, so they leave nothing in its list.
    for (int i = 0; i < 5; ++i)
        press(field, faster);
    // From 2 six presses lead down to 0.25, and the last two must again leave no trace.
    for (int i = 0; i < 8; ++i)
        press(field, slower);
    QCOMPARE(w.player->speeds, std::vector<double>({1.25, 1.5, 2, 1.5, 1.25, 1, 0.75, 0.5, 0.25}));

    // A speed between the steps goes to the step next to it.
    w.player->speeds.clear();
    // 0.6 lies between 0.5 and 0.75: up gives 0.75, down gives 0.5. It is set again before the
    // second press because the first one has moved the speed.
    w.player->speedFactor = 0.6;
    press(field, faster);
    w.player->speedFactor = 0.6;
    press(field, slower);
    press(field, Qt::ControlModifier | Qt::Key_0);
    QCOMPARE(w.player->speeds, std::vector<double>({0.75, 0.5, 1}));

    // A player that refuses says so.
    w.player->failing.insert(FakePlayer::Op::Speed);
    // The speed is 1 here after Ctrl+0, so there is a step above it and the player is really
    // asked; at 2 the press would not get that far.
    press(field, faster);
    QCOMPARE(w.dialogs.log, QStringList({"error: The player refused"}));
}

void TimingKeysTest::playingReadsTheFieldsAsAddDoes_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QKeyCombination>("key");
    // The ranges played, or what the boxes said; "as Add" stands for the error that "Add text to
    // the grid" shows for the same fields.
    QTest::addColumn<QStringList>("expected");

    const QKeyCombination entry = Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_P;
    const QKeyCombination before = Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_B;
    const QKeyCombination after = Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_N;
    const auto row = [](const char* name, const char* start, const char* finish,
                        QKeyCombination key, QStringList expected) {
        QTest::newRow(name) << QString(start) << QString(finish) << key << expected;
    };
    // 1 h 2 min 3.45 s is 3600 + 120 + 3.45 = 3723.45 seconds, and the finish is 3600 + 120 + 5 =
    // 3725.
    row("entry", "01:02:03:450", "01:02:05:000", entry, {"range: 3723.45 to 3725"});
    row("entry whose start is no time", "0:00:05:000", "00:00:06:000", entry, {"as Add"});
    row("entry whose finish is no time", "00:00:05:000", "", entry, {"as Add"});
    row("entry that ends before it starts", "00:00:06:000", "00:00:05:000", entry,
        {"message: Error: The intervall not correct! The start time smaller then finish time!"});
    // Equal times are refused with the same message as reversed ones: the finish must be strictly
    // later.
    row("entry without length", "00:00:06:000", "00:00:06:000", entry,
        {"message: Error: The intervall not correct! The start time smaller then finish time!"});
    // Only the start field counts for this key, so junk in the other one does no harm: 5.25 - 1 =
    // 4.25.
    row("before the start", "00:00:05:250", "junk", before, {"range: 4.25 to 5.25"});
    // 0.4 - 1 would be negative, so the range is cut off at 0 and is shorter than a second.
    row("before a start in the first second", "00:00:00:400", "", before, {"range: 0 to 0.4"});
    row("before a start that is no time", "00:00:5x:000", "00:00:06:000", before, {"as Add"});
    // The mirror case: only the finish field is read, and 7.04 + 1 = 8.04.
    row("after the finish", "junk", "00:00:07:040", after, {"range: 7.04 to 8.04"});
    row("after a finish that is no time", "00:00:05:000", "00:00:07:", after, {"as Add"});
}

void TimingKeysTest::playingReadsTheFieldsAsAddDoes() {
    QFETCH(QString, start);
    QFETCH(QString, finish);
    QFETCH(QKeyCombination, key);
    QFETCH(QStringList, expected);

    // Replaces the marker with the real text from a second window whose Add button is clicked on
    // the same fields. The checks on its log make sure there is exactly one error to compare with,
    // so an empty log can't pass for agreement.
    if (expected == QStringList({"as Add"})) {
        TestWindow add;
        add.controls.startTimeEdit->setText(start);
        add.controls.finishTimeEdit->setText(finish);
        add.controls.addEntryButton->click();
        QCOMPARE(add.dialogs.log.size(), 1);
        QVERIFY(add.dialogs.log[0].startsWith("error: "));
        expected = add.dialogs.log;
    }
    TestWindow w;
    w.controls.startTimeEdit->setText(start);
    w.controls.finishTimeEdit->setText(finish);
    showActive(*w.window);
    w.controls.firstLineEdit->setFocus();
    // Taken after the fields and the focus are set, so only the key press shows up in it.
    const Effects before(w);
    press(w.controls.firstLineEdit, key);
    QCOMPARE(before.seen(), expected);
}

void TimingKeysTest::finishAndStartNextAddsAsAddDoes_data() {
    QTest::addColumn<QByteArray>("listFile");
    QTest::addColumn<QString>("start");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("playerRefuses");
    QTest::addColumn<bool>("added");

    // The gap between 0.5 and 10 seconds has room for an entry from 1 to 3.5, while one from 1 to
    // 10.5 runs into the second entry.
    const char* three = "1\r\n00:00:00:100 --> 00:00:00:500\r\none\r\n\r\n"
                        "2\r\n00:00:10:000 --> 00:00:11:000\r\ntwo\r\n\r\n"
                        "3\r\n00:00:20:000 --> 00:00:21:000\r\nthree\r\n\r\n";
    // The text is in windows-1250 bytes. A \x escape swallows all hex digits that follow it, so a
    // letter from a to f right after one would change the byte.
    const char* hungarian = "1\r\n00:00:10:000 --> 00:00:11:000\r\n\xF5r\xFClt\r\n\r\n";
    const auto row = [](const char* name, const char* list, const char* start, double position,
                        const char* text, bool added, bool playerRefuses = false) {
        // playerRefuses goes before added here, as in the columns, though the lambda takes them
        // the other way round.
        QTest::newRow(name) << QByteArray(list) << QString(start) << position
                            << QString::fromUtf8(text) << playerRefuses << added;
    };
    row("into an empty list", "", "00:00:01:000", 3.5, "Hello", true);
    row("a fourth entry grows the table", three, "00:00:01:000", 3.5, "Hello", true);
    row("overlapping the next entry", three, "00:00:01:000", 10.5, "Hello", false);
    row("finishing before its start", three, "00:00:05:000", 3.5, "Hello", false);
    row("start field that is no time", three, "00:00:0x:000", 3.5, "Hello", false);
    row("a player that refuses", three, "00:00:01:000", 3.5, "Hello", false, true);
    row("windows-1250 text", hungarian, "00:00:01:000", 3.5, "őrült", true);
    row("text a windows-1250 list cannot hold", hungarian, "00:00:01:000", 3.5, "жук", false);
}

void TimingKeysTest::finishAndStartNextAddsAsAddDoes() {
    QFETCH(QByteArray, listFile);
    QFETCH(QString, start);
    QFETCH(double, position);
    QFETCH(QString, text);
    QFETCH(bool, playerRefuses);
    QFETCH(bool, added);

    // Set before either window is made, so both work with the same charset.
    qputenv("VANTREL_CHARSET", "windows-1250");
    // Brings both windows to the same state, so that any difference in their outcomes comes from
    // the way the entry was added. An empty listFile means that no file is opened and the list
    // stays empty.
    const auto prepare = [&](TestWindow& w) {
        if (!listFile.isEmpty()) {
            const QString name = m_dir->filePath("list.srt");
            writeBytes(name, listFile);
            w.dialogs.openAnswers.push_back(name);
            w.controls.openSubtitleAction->trigger();
            // Opening a file is logged too; without this the check for a failed Finish Time below
            // would never find the log empty.
            w.dialogs.log.clear();
        }
        w.player->position = position;
        if (playerRefuses)
            w.player->failing.insert(FakePlayer::Op::Read);
        w.controls.startTimeEdit->setText(start);
        w.controls.firstLineEdit->setText(text);
        w.controls.secondLineEdit->setText("second");
    };

    // As the user did it before: Finish Time, then Add, unless Finish Time failed.
    TestWindow add;
    prepare(add);
    add.controls.finishTimeButton->click();
    // An empty log means Finish Time worked. After an error Add isn't clicked, and the single
    // command must likewise stop there.
    if (add.dialogs.log.isEmpty())
        add.controls.addEntryButton->click();

    // Pressed at the end of the entry's second line.
    TestWindow w;
    prepare(w);
    const int entries = w.document.count();
    showActive(*w.window);
    w.controls.secondLineEdit->setFocus();
    press(w.controls.secondLineEdit, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return);

    QCOMPARE(outcome(w), outcome(add));
    QCOMPARE(w.document.count(), entries + (added ? 1 : 0));
    if (added) {
        // The one thing the command does beyond Finish Time and Add: it moves the start on by 0.08
        // seconds, two frames of 40 ms, and empties both lines. For a position of 3.5 that is
        // 00:00:03:580.
        QCOMPARE(w.controls.startTimeEdit->text(),
                 QString::fromStdString(timeText(digitsFromSeconds(position + 0.08))));
        QCOMPARE(w.controls.firstLineEdit->text(), QString());
        QCOMPARE(w.controls.secondLineEdit->text(), QString());
    } else {
        QCOMPARE(w.controls.startTimeEdit->text(), start);
        QCOMPARE(w.controls.firstLineEdit->text(), text);
        QCOMPARE(w.controls.secondLineEdit->text(), QString("second"));
    }
    // The next entry is typed from its first line; a refused one is corrected where it was.
    QCOMPARE(QApplication::focusWidget(),
             added ? w.controls.firstLineEdit : w.controls.secondLineEdit);
}

// Two frames of a 24 fps video are 83 ms; without a video, 80.
void TimingKeysTest::nextStartIsTwoFramesOfTheVideoLater() {
    TestWindow w;
    TimelineControls timeline(*w.window);
    w.dialogs.openAnswers = {clipAtRate(*m_dir, 24)};
    w.controls.openVideoAction->trigger();
    // The rate isn't known as soon as the video is opened, so this runs the event loop until it
    // arrives, for at most 20 seconds. Pressing the key earlier could give the 80 ms step instead.
    QTRY_COMPARE_WITH_TIMEOUT(timeline.video.frameRate(), 24.0, 20000);

    w.player->position = 2;
    w.controls.startTimeEdit->setText("00:00:01:000");
    showActive(*w.window);
    w.controls.firstLineEdit->setFocus();
    press(w.controls.firstLineEdit, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return);
    // 2 + 2/24 = 2.0833 seconds, which in whole milliseconds is 2:083.
    QCOMPARE(w.controls.startTimeEdit->text(), QString("00:00:02:083"));

    // Another video forgets the rate until it knows the new one.
    w.dialogs.openAnswers = {QString()};
    w.controls.openVideoAction->trigger();
    // The start field still holds 2.083 from the first press, so a position of 3 makes a valid
    // second entry that doesn't touch the first, which ended at 2.
    w.player->position = 3;
    press(w.controls.firstLineEdit, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return);
    QCOMPARE(w.controls.startTimeEdit->text(), QString("00:00:03:080"));
    QCOMPARE(w.document.count(), 2);
    // Only the two openings are logged, so neither key press brought up an error.
    QCOMPARE(w.dialogs.log, QStringList({"open", "open"}));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TimingKeysTest)
#include "TimingKeysTest.moc"
