// Add, Remove and Load of the table's rows, over a fake player and scripted boxes.
#include "tests/ui/TestFiles.h"
#include "tests/ui/TestWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The logs are compared as whole strings, so the spelling here has to match the program's text
// letter for letter. The word before the colon tells which kind of box was shown: message,
// confirm, error or open.
const QString badInterval =
    "message: Error: The intervall not correct! The start time smaller then finish time!";
const QString overlap =
    "message: Error: The time intervall is not correct! The intervall is in other intervall!";
const QString askDelete = "confirm: Are you sure to delete this?";

// Reads the four cells of one table row from left to right. cell() takes the column first and the
// row second; row 0 holds the headings, so data rows count from 1.
QStringList row(const WindowControls& f, int r) {
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells << f.entryTable->cell(c, r);
    return cells;
}

// The start cell of every data row, so a test sees order, gaps and row count at once.
QStringList startColumn(const WindowControls& f) {
    QStringList cells;
    for (int r = 1; r < f.entryTable->rowCount(); ++r)
        cells << f.entryTable->cell(0, r);
    return cells;
}

// The same start times taken from the document's list instead of the table. Comparing both with
// one expected list shows that table and list agree.
QStringList startTexts(const EntryList& list) {
    QStringList texts;
    for (const SubtitleEntry& e : list)
        texts << QString::fromStdString(timeText(e.startDigits));
    return texts;
}

// Formats whole or fractional seconds as a field shows them, so 5 gives "00:00:05:000". Tests can
// then compute their times and still compare text.
QString timeText(double seconds) {
    return QString::fromStdString(timeText(digitsFromSeconds(seconds)));
}

// What row() gives for a data row that has no entry behind it.
const QStringList emptyRow = {"", "", "", ""};

} // namespace

// Each test builds its own TestWindow, so no entries, queued answers or logs carry over between
// tests. QtTest runs the private slots as tests, and a slot whose name ends in _data supplies the
// rows for the slot it is named after.
class RowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void addAccepted_data();
    void addAccepted();
    void addRefused_data();
    void addRefused();
    void typedTimesAreReadByCharacters();
    void loadThenAddIsAnOverlap();
    void rowCountFollowsAddsAndRemoves();

    void removeRangeAsksNothing();
    void removeAnsweredNo();
    void removeMiddleRow();
    void removeFromEmptyListClearsSelectedRow();
    void removeRowWithoutEntry();

    void loadRangeTakesBottomRow();
    void loadRowWithoutEntry_data();
    void loadRowWithoutEntry();
    void loadRefusedByPlayer();

    void linesOfAnyLengthPassThroughTheFields();
};

// The seconds are what the typed columns add up to: 01:00:00:000 is 3600.0. The last column counts
// milliseconds and is not a decimal fraction, so "00:00:01:5" is 1.005 while "00:00:01:500" is
// 1.5. The accented case also has the shortest interval tried, a single millisecond.
void RowCommandsTest::addAccepted_data() {
    QTest::addColumn<QStringList>("fields"); // start, finish, text, second text
    QTest::addColumn<double>("startSec");
    QTest::addColumn<double>("finishSec");
    QTest::newRow("two lines") << QStringList{"00:00:01:111", "00:00:02:999", "Hello", "there"}
                               << 1.111 << 2.999;
    QTest::newRow("no text at all")
        << QStringList{"00:00:03:000", "01:00:00:000", "", ""} << 3.0 << 3600.0;
    QTest::newRow("accented text kept")
        << QStringList{"00:00:01:000", "00:00:01:001", QString::fromUtf8("Árvíztűrő"), "tükör"}
        << 1.0 << 1.001;
    // Typed by hand: a short field is read as it stands and shown as typed.
    QTest::newRow("short millisecond field")
        << QStringList{"00:00:01:5", "00:00:01:500", "short", ""} << 1.005 << 1.5;
}

void RowCommandsTest::addAccepted() {
    QFETCH(QStringList, fields);
    QFETCH(double, startSec);
    QFETCH(double, finishSec);
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, fields[0], fields[1], fields[2], fields[3]);

    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(w.document.count(), 1);
    // For doubles QCOMPARE allows a tiny relative difference, so a sum such as 1 + 0.111 need not
    // match the literal to the last bit.
    QCOMPARE(w.document.entryAt(0).startSeconds, startSec);
    QCOMPARE(w.document.entryAt(0).finishSeconds, finishSec);
    QCOMPARE(row(f, 1), fields);
    QCOMPARE(row(f, 2), emptyRow);
    // One heading row and four data rows: a single entry does not make the table grow.
    QCOMPARE(f.entryTable->rowCount(), 5);
    QCOMPARE(fieldTexts(f), fields); // nothing is cleared after adding
}

// The first six cases have readable times and break a rule about intervals; the others fail while
// the text is being turned into numbers, and the box quotes the characters that could not be read.
void RowCommandsTest::addRefused_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("shown");
    // Each case meets a list that holds 00:00:10:000 to 00:00:20:000.
    const auto row = [](const char* name, const char* start, const char* finish,
                        const QString& shown) {
        // This lambda hides the row() helper inside this function.
        QTest::newRow(name) << QString(start) << QString(finish) << shown;
    };
    // The start has to be strictly smaller, so an interval of no length is refused as well.
    row("start equals finish", "00:00:05:000", "00:00:05:000", badInterval);
    // The smallest reversal, 6.000 against 5.999 seconds.
    row("start after finish", "00:00:06:000", "00:00:05:999", badInterval);
    row("overlaps the start of another", "00:00:05:000", "00:00:10:500", overlap);
    row("inside another", "00:00:12:000", "00:00:13:000", overlap);
    // Sharing a single instant already counts as an overlap: the new start of 20.000 equals the
    // other entry's finish.
    row("touches the end of another", "00:00:20:000", "00:00:30:000", overlap);
    // Neither 9 nor 21 lies within 10 to 20, so a check of the new end points alone would miss
    // this case.
    row("covers another", "00:00:09:000", "00:00:21:000", overlap);
    // The hour is the first two characters whatever they are, which here makes it "0:".
    row("one hour digit", "0:00:05:000", "00:00:06:000",
        "error: '0:' is not a valid integer value");
    row("empty start", "", "00:00:06:000", "error: '' is not a valid integer value");
    row("letters in the finish", "00:00:05:000", "00:00:06:abc",
        "error: 'abc' is not a valid integer value");
    // The text ends after the seconds, so the millisecond column is empty and the box quotes an
    // empty string.
    row("finish cut short", "00:00:05:000", "00:00:06", "error: '' is not a valid integer value");
    // Both times are unreadable, but the box names '0x' from the start and not 'zz' from the
    // finish: conversion stops at the first failure.
    row("start converted before finish", "00:0x:05:000", "zz:00:06:000",
        "error: '0x' is not a valid integer value");
    row("empty start, bad finish", "", "zz", "error: '' is not a valid integer value");
}

void RowCommandsTest::addRefused() {
    QFETCH(QString, start);
    QFETCH(QString, finish);
    QFETCH(QString, shown);
    TestWindow w;
    WindowControls& f = w.controls;
    // The entry that the new one may clash with. The empty log after it proves that the box seen
    // later comes from the second add.
    addByHand(f, "00:00:10:000", "00:00:20:000", "ten", "twenty");
    QCOMPARE(w.dialogs.log, QStringList());
    // A copy to compare with afterwards, so a refused add that altered the existing entry would
    // show.
    const SubtitleEntry before = w.document.entryAt(0);

    const QStringList fields = {start, finish, "new", "line"};
    addByHand(f, start, finish, "new", "line");
    QCOMPARE(w.dialogs.log, QStringList({shown}));
    QCOMPARE(w.document.count(), 1);
    QVERIFY(w.document.entryAt(0) == before);
    QCOMPARE(row(f, 1), QStringList({"00:00:10:000", "00:00:20:000", "ten", "twenty"}));
    QCOMPARE(row(f, 2), emptyRow);
    QCOMPARE(f.entryTable->rowCount(), 5);
    // A refused add leaves the typed text in place, so it can be corrected and added again.
    QCOMPARE(fieldTexts(f), fields);
}

// A time field's columns are characters, whatever their bytes: any one character separates.
void RowCommandsTest::typedTimesAreReadByCharacters() {
    TestWindow w;
    WindowControls& f = w.controls;
    // The middle dot is one character but two bytes in UTF-8. The milliseconds start at character
    // 9; counting bytes would begin in the middle of the dot.
    addByHand(f, "00:00:01·500", "00:00:02:000", "middle dot");
    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(w.document.entryAt(0).startSeconds, 1.5);
    // The cell has a colon where the dot was typed.
    QCOMPARE(row(f, 1)[0], QString("00:00:01:500"));

    // The accented letter is the second character of the hour here and of the minute in the next
    // call. Each message must quote two whole characters, which a cut after two bytes would not
    // give.
    addByHand(f, "0é:00:03:000", "00:00:04:000");
    addByHand(f, "00:00:03:000", "00:0ő:04:000");
    QCOMPARE(w.dialogs.log, QStringList({"error: '0é' is not a valid integer value",
                                         "error: '0ő' is not a valid integer value"}));
    QCOMPARE(w.document.count(), 1);
}

// Load copies an entry into the fields and leaves it in the list. Adding the unchanged fields
// therefore clashes with the very entry they came from.
void RowCommandsTest::loadThenAddIsAnOverlap() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "one");
    addByHand(f, "00:00:03:000", "00:00:04:000", "two");
    f.entryTable->selectRows(1, 1);
    f.loadRowButton->click();
    QCOMPARE(fieldTexts(f), QStringList({"00:00:01:000", "00:00:02:000", "one", ""}));
    f.addEntryButton->click();
    QCOMPARE(w.dialogs.log, QStringList({overlap}));
    QCOMPARE(w.document.count(), 2);
}

void RowCommandsTest::rowCountFollowsAddsAndRemoves() {
    TestWindow w;
    WindowControls& f = w.controls;
    // Each entry lasts a second; they are added out of time order.
    const auto addAt = [&](int seconds) {
        // Starts used below are at least five seconds apart, so these one-second entries never
        // touch each other.
        addByHand(f, timeText(seconds), timeText(seconds + 1));
        return timeText(seconds);
    };
    const QString a = addAt(10);
    const QString b = addAt(0);
    const QString c = addAt(20);
    // Added as 10, 0, 20 and shown as 0, 10, 20: rows follow the start time, not the order of
    // adding.
    QCOMPARE(startColumn(f), QStringList({b, a, c, ""}));
    const QString d = addAt(5); // the fourth entry brings a fifth data row, left empty
    QCOMPARE(startColumn(f), QStringList({b, d, a, c, ""}));
    const QString e = addAt(30);
    QCOMPARE(startColumn(f), QStringList({b, d, a, c, e, ""}));
    QCOMPARE(w.dialogs.log, QStringList());

    // One Yes for each of the two removals below. Without a queued answer the box is answered No,
    // as removeAnsweredNo shows.
    w.dialogs.confirmAnswers = {true, true};
    f.entryTable->selectRows(1, 1);
    f.removeRowButton->click(); // down to four entries: one row fewer
    QCOMPARE(startColumn(f), QStringList({d, a, c, e, ""}));
    f.entryTable->selectRows(4, 4);
    f.removeRowButton->click(); // down to three: the row count stays
    // Three entries now stand in five data rows, while three entries reached by adding stood in
    // four. The row count thus depends on the way there and not just on the number of entries.
    QCOMPARE(startColumn(f), QStringList({d, a, c, "", ""}));
    QCOMPARE(startTexts(w.document.entries()), QStringList({d, a, c}));
    QCOMPARE(w.dialogs.log, QStringList({askDelete, askDelete}));
}

void RowCommandsTest::removeRangeAsksNothing() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000");
    addByHand(f, "00:00:03:000", "00:00:04:000");
    addByHand(f, "00:00:05:000", "00:00:06:000");
    // This Yes is queued but must stay unused. With it in place, the three surviving entries
    // cannot be explained by a refused confirmation.
    w.dialogs.confirmAnswers = {true};
    f.entryTable->selectRows(2, 3);
    f.removeRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"message: Plesae choose just 1 rows!"}));
    QCOMPARE(w.document.count(), 3);
    QCOMPARE(startColumn(f), QStringList({"00:00:01:000", "00:00:03:000", "00:00:05:000", ""}));
}

void RowCommandsTest::removeAnsweredNo() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000");
    f.removeRowButton->click(); // the unselected table counts as row 1; the box is answered No
    QCOMPARE(w.dialogs.log, QStringList({askDelete}));
    QCOMPARE(w.document.count(), 1);
    QCOMPARE(startColumn(f), QStringList({"00:00:01:000", "", "", ""}));
}

// Removing the middle entry must move the third one up with all four of its cells and blank the
// row it leaves. The last entry would otherwise appear twice.
void RowCommandsTest::removeMiddleRow() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "one", "1");
    addByHand(f, "00:00:03:000", "00:00:04:000", "two", "2");
    addByHand(f, "00:00:05:000", "00:00:06:000", "three", "3");
    w.dialogs.confirmAnswers = {true};
    f.entryTable->selectRows(2, 2);
    f.removeRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList({askDelete}));
    QCOMPARE(startTexts(w.document.entries()), QStringList({"00:00:01:000", "00:00:05:000"}));
    QCOMPARE(row(f, 1), QStringList({"00:00:01:000", "00:00:02:000", "one", "1"}));
    QCOMPARE(row(f, 2), QStringList({"00:00:05:000", "00:00:06:000", "three", "3"}));
    QCOMPARE(row(f, 3), emptyRow);
    QCOMPARE(f.entryTable->rowCount(), 5);
}

// The cells are written straight into the table, so no entry stands behind them. With an empty
// list the confirmed removal blanks the selected row and reports no index error, unlike
// removeRowWithoutEntry, where the list has entries.
void RowCommandsTest::removeFromEmptyListClearsSelectedRow() {
    TestWindow w;
    WindowControls& f = w.controls;
    for (int r = 2; r <= 3; ++r)
        for (int c = 0; c < 4; ++c)
            f.entryTable->setCell(c, r, "left over");
    w.dialogs.confirmAnswers = {true};
    f.entryTable->selectRows(2, 2);
    f.removeRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList({askDelete}));
    QCOMPARE(row(f, 2), emptyRow);
    // The neighbouring row keeps its text, which shows that the table was not redrawn or shifted
    // as a whole.
    QCOMPARE(row(f, 3), QStringList({"left over", "left over", "left over", "left over"}));
    QCOMPARE(f.entryTable->cell(0, 0), QString("Start Time"));
    QCOMPARE(f.entryTable->rowCount(), 5);
    QCOMPARE(w.document.count(), 0);
}

// Table row r stands for list index r - 1. Row 4 asks for index 3, while three entries have
// indexes 0 to 2. The log's order shows that the confirmation comes before the index is checked.
void RowCommandsTest::removeRowWithoutEntry() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "one");
    addByHand(f, "00:00:03:000", "00:00:04:000", "two");
    addByHand(f, "00:00:05:000", "00:00:06:000", "three");
    w.dialogs.confirmAnswers = {true};
    f.entryTable->selectRows(4, 4);
    f.removeRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList({askDelete, "error: List index out of bounds (3)"}));
    QCOMPARE(w.document.count(), 3);
    QCOMPARE(row(f, 3), QStringList({"00:00:05:000", "00:00:06:000", "three", ""}));
    QCOMPARE(startColumn(f), QStringList({"00:00:01:000", "00:00:03:000", "00:00:05:000", ""}));
}

void RowCommandsTest::loadRangeTakesBottomRow() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "one", "1");
    addByHand(f, "00:00:03:000", "00:00:04:000", "two", "2");
    addByHand(f, "00:00:05:250", "00:00:06:000", QString::fromUtf8("három"), "");
    // Filler that differs from every entry, so each field has to be overwritten by the load, the
    // empty second text included.
    setFields(f, "x", "y", "z", "w");
    // Loading must leave the document's pending entry alone; this copy is compared at the end.
    const SubtitleEntry pending = w.document.pendingEntry();
    f.entryTable->selectRows(2, 3);
    f.loadRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList());
    QCOMPARE(fieldTexts(f),
             QStringList({"00:00:05:250", "00:00:06:000", QString::fromUtf8("három"), ""}));
    // The player gets a single write, the start of the loaded entry in seconds: 00:00:05:250
    // becomes 5.25.
    QCOMPARE(w.player->writes.size(), std::size_t(1));
    QCOMPARE(w.player->writes[0], 5.25);
    QCOMPARE(w.document.count(), 3);
    QVERIFY(w.document.pendingEntry() == pending);
}

// The bottom row decides, less one for the heading. The last case selects rows 1 to 4 with two
// entries, so it asks for index 3 and fails even though row 1 has an entry.
void RowCommandsTest::loadRowWithoutEntry_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::newRow("empty list, row 1") << 0 << 1 << 1;
    QTest::newRow("two entries, row 3") << 2 << 3 << 3;
    QTest::newRow("two entries, range from a full row to an empty one") << 2 << 1 << 4;
}

void RowCommandsTest::loadRowWithoutEntry() {
    QFETCH(int, entries);
    QFETCH(int, top);
    QFETCH(int, bottom);
    TestWindow w;
    WindowControls& f = w.controls;
    // Entries run 0 to 1 and 2 to 3 seconds. The one-second gap is needed, since entries that
    // touch are refused.
    for (int i = 0; i < entries; ++i)
        addByHand(f, timeText(2 * i), timeText(2 * i + 1));
    setFields(f, "a", "b", "c", "d");
    f.entryTable->selectRows(top, bottom);
    f.loadRowButton->click();
    QCOMPARE(w.dialogs.log,
             QStringList({QString("error: List index out of bounds (%1)").arg(bottom - 1)}));
    // The failed lookup comes before any effect: the fields keep their filler and the player
    // receives no write.
    QCOMPARE(fieldTexts(f), QStringList({"a", "b", "c", "d"}));
    QVERIFY(w.player->writes.empty());
}

void RowCommandsTest::loadRefusedByPlayer() {
    TestWindow w;
    WindowControls& f = w.controls;
    addByHand(f, "00:00:01:000", "00:00:02:000", "one", "1");
    // Adding leaves the typed text in the fields. Without clearing them, the final comparison
    // would pass even if Load had filled nothing.
    setFields(f, "", "", "", "");
    w.player->failing.insert(FakePlayer::Op::Write);
    w.player->failText = "Seeking is not possible";
    // Nothing is selected, so row 1 is loaded.
    f.loadRowButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"error: Seeking is not possible"}));
    // The edits were filled before the player was asked.
    QCOMPARE(fieldTexts(f), QStringList({"00:00:01:000", "00:00:02:000", "one", "1"}));
}

// A line far longer than a line edit takes by default goes through Load, Replace, Add and Save
// byte for byte.
void RowCommandsTest::linesOfAnyLengthPassThroughTheFields() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray longLine;
    // Each pass appends one digit, giving 100000 bytes. QLineEdit stops at 32767 characters by
    // default, so unraised limits would cut the line and lose its two-byte last letter.
    for (int i = 0; longLine.size() < 100000; ++i)
        longLine += QByteArray::number(i % 10);
    longLine += "\xC5\x91"; // a last character past every limit, in UTF-8
    const QByteArray second = "two " + longLine;
    // One entry without its number line, so the same block can serve in the input and twice in the
    // expected output.
    const QByteArray block =
        "00:00:01:000 --> 00:00:02:000\r\n" + longLine + "\r\n" + second + "\r\n\r\n";
    writeBytes(dir.filePath("long.srt"), "1\r\n" + block);
    TestWindow w;
    WindowControls& f = w.controls;
    // The scripted answer has to be queued before the action is triggered, because the open box
    // takes it during that call.
    w.dialogs.openAnswers.push_back(dir.filePath("long.srt"));
    f.openSubtitleAction->trigger();

    f.entryTable->selectRows(1, 1);
    f.loadRowButton->click();
    QCOMPARE(f.firstLineEdit->text().toUtf8(), longLine);
    QCOMPARE(f.secondLineEdit->text().toUtf8(), second);
    // Replaces the selected row with the texts just loaded. Entry 1 must come out of this
    // unchanged, which the saved file confirms.
    find<QAction>(*w.window, "replaceRowAction")->trigger();
    // The new times avoid an overlap with entry 1, while both texts are read back from the line
    // edits, so they pass through the fields once more.
    setFields(f, "00:00:03:000", "00:00:04:000", f.firstLineEdit->text(), f.secondLineEdit->text());
    f.addEntryButton->click();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));

    w.dialogs.saveAnswers.push_back(dir.filePath("saved.srt"));
    f.saveSubtitleAction->trigger();
    // Entry 2 is expected to be the same block with another time line. The block is copied first
    // because QByteArray::replace changes the object it is called on.
    QCOMPARE(readBytes(dir.filePath("saved.srt")),
             "1\r\n" + block + "2\r\n" +
                 QByteArray(block).replace("00:00:01:000 --> 00:00:02:000",
                                           "00:00:03:000 --> 00:00:04:000"));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_MAIN(RowCommandsTest)
#include "RowCommandsTest.moc"
