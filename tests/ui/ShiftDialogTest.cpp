// The shift dialog and the "Eltol" command, over a fake player, scripted boxes and subtitle files
// in a temporary folder.
#include "ui/ShiftDialog.h"
#include "tests/ui/TestWindow.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <vector>

namespace {

// The main window with its shift dialog, made the way the program makes them.
struct ShiftWindow : TestWindow {
    // Built from the controls of the base class, which C++ constructs before this member. It must
    // therefore stay a member of the derived struct and not move ahead of them.
    DialogControls dialog{*controls.shiftDialog};
};

// A subtitle file of blocks given as "start --> finish" time lines, texts "one", "two", ...
QByteArray subtitleFile(const QStringList& timeLines) {
    // The names are indexed by block without a check, so a list may hold at most eight time lines.
    static const char* const names[] = {"one",  "two", "three", "four",
                                        "five", "six", "seven", "eight"};
    // A block is its number, the time line, the text and a blank line, with CRLF endings. An empty
    // list gives an empty file. Latin-1 is enough because the time lines hold just digits, blanks
    // and signs.
    QByteArray text;
    for (int i = 0; i < timeLines.size(); ++i)
        text += QByteArray::number(i + 1) + "\r\n" + timeLines[i].toLatin1() + "\r\n" + names[i] +
                "\r\n\r\n";
    return text;
}

// Every row of the table, the header first: start and finish, and the text where one is shown.
QStringList table(const WindowControls& f) {
    // A row with nothing in it comes out as " -->  ", with two blanks at the end, because the
    // separators are added whatever the cells hold. The expected rows below are spelled that way.
    // The second text column is left out.
    QStringList rows;
    for (int r = 0; r < f.entryTable->rowCount(); ++r)
        rows << f.entryTable->cell(0, r) + " --> " + f.entryTable->cell(1, r) + " " +
                    f.entryTable->cell(2, r);
    return rows;
}

// Start and finish seconds of every entry, which must move with the digits.
QStringList entrySeconds(const SubtitleDocument& document) {
    // The numbers are turned into text with three decimals, so 3.5 is expected as "3.500" and
    // rounding noise below a millisecond does not matter.
    QStringList seconds;
    for (const SubtitleEntry& e : document.entries())
        seconds << QString::number(e.startSeconds, 'f', 3) + "-" +
                       QString::number(e.finishSeconds, 'f', 3);
    return seconds;
}

// Same order as fill() uses, so what was filled in can be compared directly with what the dialog
// shows.
QStringList fields(const DialogControls& d) {
    return {d.hoursEdit->text(), d.minutesEdit->text(), d.secondsEdit->text(),
            d.millisecondsEdit->text()};
}

// The amount is kept as text, so this shows what was typed and not its value. Before the first Ok
// it is four empty strings and "subtract".
QStringList stored(const SubtitleDocument& document) {
    const ShiftAmount& amount = document.shiftAmount();
    return {QString::fromStdString(amount.hours), QString::fromStdString(amount.minutes),
            QString::fromStdString(amount.seconds), QString::fromStdString(amount.milliseconds),
            amount.later ? "add" : "subtract"};
}

// QLabel, QLineEdit and the buttons share no method for their text, so the type decides. Push
// buttons and radio buttons are both QAbstractButton. Another kind of widget gives an empty
// string, which matches no caption in the layout table.
QString captionOf(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

// Expects four texts and does not check for them. The direction is set by checking one radio
// button, which unchecks the other.
void fill(DialogControls& d, const QStringList& texts, bool add) {
    d.hoursEdit->setText(texts[0]);
    d.minutesEdit->setText(texts[1]);
    d.secondsEdit->setText(texts[2]);
    d.millisecondsEdit->setText(texts[3]);
    (add ? d.laterRadio : d.earlierRadio)->setChecked(true);
}

// Runs `act` on the dialog while it is shown modally. A dialog left open afterwards is closed, so
// that a test cannot hang in it.
void whenShown(DialogControls& controls, std::function<void(DialogControls&)> act,
               bool* shown = nullptr) {
    // Call this before the command is triggered. Triggering does not return while the modal dialog
    // is open, so the work has to be queued beforehand and is run by the dialog's own event loop.
    ShiftDialog* dialog = &controls.dialog;
    // `act` is copied into the timer, but `controls`, the flag behind `shown` and whatever `act`
    // itself captured by reference must still exist when it fires.
    QTimer::singleShot(0, dialog, [dialog, &controls, act, shown] {
        const bool showing = dialog->isVisible() && dialog->isModal();
        if (shown)
            *shown = showing;
        // If the command opened no dialog, the timer fires in some later event loop. Then `act`
        // must not run, as the locals it refers to may be gone.
        if (!showing)
            return;
        act(controls);
        if (dialog->isVisible()) {
            // qFail records the failure but does not leave the function, so the dialog can still
            // be closed. Without the reject the triggered command would not return.
            QTest::qFail("the dialog stayed open", __FILE__, __LINE__);
            dialog->reject();
        }
    });
}

// The references captured here stay valid because the trigger below returns after the dialog has
// closed. A dialog that does not close on Ok is reported by whenShown().
void shift(ShiftWindow& w, const QStringList& texts, bool add) {
    whenShown(w.dialog, [&](DialogControls& d) {
        fill(d, texts, add);
        d.okButton->click();
    });
    w.controls.shiftAction->trigger();
}

} // namespace

// Most tests follow one path: open() gives the window a file, without which the command refuses to
// run; whenShown() or shift() queues what the user does; the trigger runs it inside the dialog.
// Afterwards the box log, the table, the entries' seconds and the stored amount are compared
// separately, because an error or a cancelled dialog may change some of them and not others.
class ShiftDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void layout_data();
    void layout();
    void dialogAtStart();

    void ok_data();
    void ok();
    void closedWithoutOk_data();
    void closedWithoutOk();
    void enterPressesNeither();
    void enterPressesTheFocusedButton();
    void errors_data();
    void errors();
    void rowCounts_data();
    void rowCounts();
    void beforeAnyOpen();

private:
    // Opens the bytes as a subtitle file through the command.
    void open(ShiftWindow& w, const QByteArray& bytes);

    // Replaced by init(), which Qt Test calls before every test and every data row. The assignment
    // deletes the folder before it, with the file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ShiftDialogTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Use it once per window, before other commands: the last check wants the log to hold this one
// entry. A check that fails in here leaves this helper but not the test that called it.
void ShiftDialogTest::open(ShiftWindow& w, const QByteArray& bytes) {
    const QString name = m_dir->filePath("sub.srt");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closed before the command runs, so the bytes are in the file when the window reads it.
    file.close();
    // The answer has to be queued before the trigger, as the file box takes it while the command
    // runs.
    w.dialogs.openAnswers.push_back(name);
    w.controls.openSubtitleAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void ShiftDialogTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixels"); // character height of its font
    const auto row = [](const char* name, QRect geometry, const char* caption, int pixels) {
        // Captions with accented letters are UTF-8 in the source, hence the explicit conversion.
        // The name is the widget's object name, by which layout() finds it.
        QTest::newRow(name) << QString(name) << geometry << QString::fromUtf8(caption) << pixels;
    };
    // Each colon sits in the gap between two edits. The hours edit ends at 24 + 25 = 49 and the
    // minutes edit starts at 64, so this one lies at 56 to 61.
    row("hoursMinutesColon", {56, 56, 5, 20}, ":", 16);
    row("secondsMillisecondsColon", {136, 56, 5, 20}, ":", 16);
    row("minutesSecondsColon", {96, 56, 5, 20}, ":", 16);
    row("hoursLabel", {16, 32, 37, 20}, "Hour", 16);
    row("minutesLabel", {64, 32, 27, 20}, "Min", 16);
    row("secondsLabel", {104, 32, 29, 20}, "Sec", 16);
    row("millisecondsLabel", {144, 32, 43, 20}, "MSec", 16);
    row("hoursEdit", {24, 56, 25, 21}, "0", 11);
    row("minutesEdit", {64, 56, 25, 21}, "0", 11);
    row("secondsEdit", {104, 56, 25, 21}, "0", 11);
    row("millisecondsEdit", {144, 56, 25, 21}, "0", 11);
    row("okButton", {24, 112, 75, 25}, "Ok", 11);
    row("cancelButton", {104, 112, 75, 25}, "Cancel", 11);
    row("laterRadio", {24, 88, 81, 17}, "Hozzáadd", 11);
    row("earlierRadio", {104, 88, 73, 17}, "Levon", 11);
}

void ShiftDialogTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, pixels);
    ShiftWindow w;
    ShiftDialog& d = w.dialog.dialog;
    QWidget* widget = find(d, qPrintable(name));
    // Geometry is relative to the parent, so the positions mean what the table says only for
    // direct children of the dialog.
    QCOMPARE(widget->parentWidget(), &d);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(captionOf(widget), caption);
    QCOMPARE(widget->font().pixelSize(), pixels);
    // A widget reaching past the edge would be cut off at the dialog's initial size.
    QVERIFY(d.rect().contains(geometry));
}

void ShiftDialogTest::dialogAtStart() {
    ShiftWindow w;
    DialogControls& d = w.dialog;
    ShiftDialog& dialog = d.dialog;
    // One dialog belongs to the window from the start and is shown again for each shift. That is
    // why it can keep what the user typed.
    QCOMPARE(w.window->findChildren<ShiftDialog*>().size(), 1);
    QVERIFY(dialog.isWindow());
    QCOMPARE(dialog.parentWidget(), w.window.get());
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Eltolás"));
    QCOMPARE(dialog.pos(), QPoint(329, 252));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(dialog.width() <= 216 && dialog.height() <= 179);
    QVERIFY(dialog.minimumSize() != dialog.maximumSize()); // resizable

    QVERIFY(d.laterRadio->isChecked());
    QVERIFY(!d.earlierRadio->isChecked());
    // Turning one radio button on must turn the other off, in both directions.
    d.earlierRadio->click();
    QVERIFY(!d.laterRadio->isChecked());
    d.laterRadio->click();
    QVERIFY(!d.earlierRadio->isChecked());

    for (QPushButton* button : {d.okButton, d.cancelButton}) {
        // Inside a QDialog, Qt makes push buttons auto-default unless told otherwise, and then
        // Enter in an edit would press one. enterPressesNeither() depends on both being switched
        // off.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }

    const QList<QWidget*> expected = {d.hoursEdit,        d.minutesEdit, d.secondsEdit,
                                      d.millisecondsEdit, d.okButton,    d.cancelButton,
                                      d.laterRadio,       d.earlierRadio};
    QList<QWidget*> seen;
    QWidget* widget = d.hoursEdit;
    // The focus chain is a ring that also passes through widgets such as the labels, so those not
    // expected are skipped. It starts and stops at the hours edit, which is why the condition is
    // tested last.
    do {
        if (expected.contains(widget) && !seen.contains(widget))
            seen << widget;
        widget = widget->nextInFocusChain();
    } while (widget != d.hoursEdit);
    QCOMPARE(seen, expected);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QCOMPARE(dialog.findChildren<QLabel*>().size(), 7);
}

void ShiftDialogTest::ok_data() {
    QTest::addColumn<QStringList>("timeLines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QStringList>("rows"); // data rows afterwards
    QTest::addColumn<QStringList>("seconds");
    // Two entries leave two of the four data rows empty, so the expected list is padded to a table
    // of five rows with its header.
    QTest::newRow("a second added")
        << QStringList{"00:00:01:000 --> 00:00:02:500", "00:00:03:000 --> 00:00:04:000"}
        << QStringList{"0", "0", "1", "0"} << true
        << QStringList{"00:00:02:000 --> 00:00:03:500 one", "00:00:04:000 --> 00:00:05:000 two",
                       " -->  ", " -->  "}
        << QStringList{"2.000-3.500", "4.000-5.000"};
    QTest::newRow("five seconds taken away")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "00:00:20:500 --> 00:00:21:000"}
        << QStringList{"0", "0", "5", "0"} << false
        << QStringList{"00:00:05:000 --> 00:00:07:000 one", "00:00:15:500 --> 00:00:16:000 two",
                       " -->  ", " -->  "}
        << QStringList{"5.000-7.000", "15.500-16.000"};
    // The amount is 3600 + 120 + 3 + 0.004 = 3723.004 s, and 10.250 + 3723.004 = 3733.254, which
    // is 01:02:13:254. Different numbers in the four fields would expose two that were swapped.
    QTest::newRow("every field") << QStringList{"00:00:10:250 --> 00:00:12:000"}
                                 << QStringList{"1", "2", "3", "4"} << true
                                 << QStringList{"01:02:13:254 --> 01:02:15:004 one", " -->  ",
                                                " -->  ", " -->  "}
                                 << QStringList{"3733.254-3735.004"};
    // Kept as typed; the blanks and zeros mean nothing to the amount.
    QTest::newRow("blanks and leading zeros")
        << QStringList{"00:00:10:000 --> 00:00:12:000"} << QStringList{" 0", "00", "01", "500"}
        << true << QStringList{"00:00:11:500 --> 00:00:13:500 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"11.500-13.500"};
    // Times that a file holds short are written back at full width.
    QTest::newRow("nothing") << QStringList{" 1:00:01:  5 --> 01:00:02:000"}
                             << QStringList{"0", "0", "0", "0"} << true
                             << QStringList{"01:00:01:005 --> 01:00:02:000 one", " -->  ", " -->  ",
                                            " -->  "}
                             << QStringList{"3601.005-3602.000"};
    // 23:59:59:999 is the last time allowed. One millisecond more would be out of the day.
    QTest::newRow("to the last millisecond of the day")
        << QStringList{"23:59:57:000 --> 23:59:58:999"} << QStringList{"0", "0", "1", "0"} << true
        << QStringList{"23:59:58:000 --> 23:59:59:999 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"86398.000-86399.999"};
    // The lower limit is included too: 5 s less 5 s gives exactly zero and is accepted.
    QTest::newRow("down to the start of the day")
        << QStringList{"00:00:05:000 --> 00:00:06:000"} << QStringList{"0", "0", "5", "0"} << false
        << QStringList{"00:00:00:000 --> 00:00:01:000 one", " -->  ", " -->  ", " -->  "}
        << QStringList{"0.000-1.000"};
}

void ShiftDialogTest::ok() {
    QFETCH(QStringList, timeLines);
    QFETCH(QStringList, texts);
    QFETCH(bool, add);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, seconds);
    ShiftWindow w;
    open(w, subtitleFile(timeLines));
    shift(w, texts, add);

    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QVERIFY(w.dialog.dialog.isHidden());
    // The texts are stored as typed, so " 0" and "01" come back with their blank and zero.
    QCOMPARE(stored(w.document), texts + QStringList(add ? "add" : "subtract"));
    QCOMPARE(table(w.controls), QStringList("Start Time --> Finish Time Text") + rows);
    QCOMPARE(entrySeconds(w.document), seconds);
}

// Cancel, the close box and Esc close the dialog and change nothing, neither the entries, nor the
// table, nor the amount stored by the last Ok; the dialog keeps what the user left in it.
void ShiftDialogTest::closedWithoutOk_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Esc") << 2;
}

void ShiftDialogTest::closedWithoutOk() {
    QFETCH(int, way);
    // Indexed by the number in the data row, so the order must match closedWithoutOk_data().
    // Escape is sent to an edit, as it would be while the user types.
    const std::function<void(DialogControls&)> close[] = {
        [](DialogControls& d) { d.cancelButton->click(); },
        [](DialogControls& d) { d.dialog.close(); },
        [](DialogControls& d) { QTest::keyClick(d.minutesEdit, Qt::Key_Escape); },
    };
    ShiftWindow w;
    WindowControls& f = w.controls;
    open(w, subtitleFile({"00:00:10:000 --> 00:00:12:000"}));
    const QStringList opened = table(f);

    // Before any Ok there is no amount at all, and still nothing happens.
    whenShown(w.dialog, [&](DialogControls& d) {
        // Five seconds to subtract. Had this been applied, 10 to 12 s would have become 5 to 7 s,
        // the result of the Ok further down.
        fill(d, {"0", "0", "5", "0"}, false);
        close[way](d);
    });
    f.shiftAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(table(f), opened);
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));

    QStringList shownFields;
    // Starts with the opposite of the expected value, so the check below cannot pass unless the
    // dialog was shown and read.
    bool shownAdding = true;
    whenShown(w.dialog, [&](DialogControls& d) {
        shownFields = fields(d);
        shownAdding = d.laterRadio->isChecked();
        d.okButton->click();
    });
    f.shiftAction->trigger();
    QCOMPARE(shownFields, QStringList({"0", "0", "5", "0"}));
    QVERIFY(!shownAdding);
    // Ok without typing again uses the five seconds left from the cancelled round: 10 - 5 = 5 and
    // 12 - 5 = 7.
    QCOMPARE(entrySeconds(w.document), QStringList({"5.000-7.000"}));

    // The table is left as it is: a refill would overwrite the stale text.
    f.entryTable->setCell(2, 1, "stale");
    // Taken after the stale text was set, so the later comparison fails if closing the dialog
    // refills the table.
    const QStringList shifted = table(f);
    whenShown(w.dialog, [&](DialogControls& d) {
        fill(d, {"1", "1", "1", "1"}, true);
        close[way](d);
    });
    f.shiftAction->trigger();
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(entrySeconds(w.document), QStringList({"5.000-7.000"}));
    QCOMPARE(table(f), shifted);
    // Still the amount of the last Ok and not the ones typed since, though the dialog does keep
    // those, as the next round shows.
    QCOMPARE(stored(w.document), QStringList({"0", "0", "5", "0", "subtract"}));

    whenShown(w.dialog, [&](DialogControls& d) {
        shownFields = fields(d);
        shownAdding = d.laterRadio->isChecked();
        d.cancelButton->click();
    });
    f.shiftAction->trigger();
    QCOMPARE(shownFields, QStringList({"1", "1", "1", "1"}));
    QVERIFY(shownAdding);
}

void ShiftDialogTest::enterPressesNeither() {
    ShiftWindow w;
    WindowControls& f = w.controls;
    open(w, subtitleFile({"00:00:10:000 --> 00:00:12:000"}));
    // False until the queued work has run, so a dialog that was not shown fails the test as well.
    bool openAfterEnter = false;
    whenShown(w.dialog, [&](DialogControls& d) {
        fill(d, {"0", "0", "1", "0"}, true);
        d.secondsEdit->setFocus();
        // Return is the key on the main block and Enter the one on the keypad. Qt reports them as
        // different keys, so both are tried.
        QTest::keyClick(d.secondsEdit, Qt::Key_Return);
        QTest::keyClick(d.secondsEdit, Qt::Key_Enter);
        openAfterEnter = d.dialog.isVisible();
        d.cancelButton->click();
    });
    f.shiftAction->trigger();
    QVERIFY(openAfterEnter);
    // An Ok pressed by either key would have moved the entry to 11 to 13 s and stored an amount. A
    // pressed Cancel would have been caught by the visibility flag.
    QCOMPARE(entrySeconds(w.document), QStringList({"10.000-12.000"}));
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));
}

// Return on a focused Ok presses it, and keypad Enter on a focused Cancel presses that.
void ShiftDialogTest::enterPressesTheFocusedButton() {
    ShiftWindow w;
    open(w, subtitleFile({"00:00:10:000 --> 00:00:12:000"}));
    whenShown(w.dialog, [&](DialogControls& d) {
        fill(d, {"0", "0", "1", "0"}, true);
        d.okButton->setFocus();
        QTest::keyClick(d.okButton, Qt::Key_Return);
    });
    w.controls.shiftAction->trigger();
    QCOMPARE(entrySeconds(w.document), QStringList({"11.000-13.000"}));
    // The dialog still holds one second, so an Ok pressed by mistake would give 12 to 14 s.
    // Unchanged times show that it was Cancel.
    whenShown(w.dialog, [&](DialogControls& d) {
        d.cancelButton->setFocus();
        QTest::keyClick(d.cancelButton, Qt::Key_Enter, Qt::KeypadModifier);
    });
    w.controls.shiftAction->trigger();
    QCOMPARE(entrySeconds(w.document), QStringList({"11.000-13.000"}));
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
}

void ShiftDialogTest::errors_data() {
    QTest::addColumn<QStringList>("timeLines");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("shown");
    // Shared by the cases in which the amount itself is at fault. Both entries lie well inside the
    // day and cannot cause the error.
    const QStringList two = {"00:00:10:000 --> 00:00:12:000", "00:00:20:000 --> 00:00:21:000"};
    const QString notInteger = "'%1' is not a valid integer value";
    const QString encode = "Invalid argument to time encode";
    const QString outOfDay = "Error: The shifted time is out of range!";
    QTest::newRow("milliseconds not a number")
        << two << QStringList{"0", "0", "0", "x"} << true << notInteger.arg("x");
    // An empty field is refused and not read as zero.
    QTest::newRow("empty seconds")
        << two << QStringList{"0", "0", "", "0"} << true << notInteger.arg("");
    // Both fields are bad and the message quotes the milliseconds, so these are converted before
    // the hours.
    QTest::newRow("milliseconds named before hours")
        << two << QStringList{"h", "0", "0", "m"} << true << notInteger.arg("m");
    // The number converts but is no hour of a day. The fields are limited like the parts of a
    // clock time: 24 hours, 60 minutes and 1000 milliseconds are each one too many.
    QTest::newRow("24 hours") << two << QStringList{"24", "0", "0", "0"} << true << encode;
    QTest::newRow("60 minutes") << two << QStringList{"0", "60", "0", "0"} << false << encode;
    QTest::newRow("1000 milliseconds")
        << two << QStringList{"0", "0", "0", "1000"} << true << encode;
    // A sign makes a valid integer, so this passes the conversion and is refused a step later.
    // Subtracting is done with the radio button.
    QTest::newRow("minus one second") << two << QStringList{"0", "0", "-1", "0"} << true << encode;
    // A number, but not once cut to the field's two characters.
    QTest::newRow("hours of two blanks and a digit")
        << two << QStringList{"  1", "0", "0", "0"} << true << notInteger.arg("  ");
    QTest::newRow("empty list, amount still checked")
        << QStringList() << QStringList{"0", "0", "x", "0"} << true << notInteger.arg("x");
    // The first entry could move, 10 - 5 = 5, but the second would land at 3 - 5 = -2. The first
    // must then stay where it was, too.
    QTest::newRow("a later entry before the day's start")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "00:00:03:000 --> 00:00:04:000"}
        << QStringList{"0", "0", "5", "0"} << false << outOfDay;
    // 23:30 plus 40 minutes is past midnight, while the first entry would still fit.
    QTest::newRow("a later entry past the day's end")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "23:30:00:000 --> 23:59:00:000"}
        << QStringList{"0", "40", "0", "0"} << true << outOfDay;
    // The file opens with hour 25 in it, and the shift is what refuses it. The message is the one
    // for a bad time and not the one for leaving the day.
    QTest::newRow("a later entry at hour 25")
        << QStringList{"00:00:10:000 --> 00:00:12:000", "25:00:00:000 --> 25:00:01:000"}
        << QStringList{"0", "0", "1", "0"} << true << encode;
}

// All or nothing: no entry moves, and the table is neither refilled nor cut back to five rows.
void ShiftDialogTest::errors() {
    QFETCH(QStringList, timeLines);
    QFETCH(QStringList, texts);
    QFETCH(bool, add);
    QFETCH(QString, shown);
    ShiftWindow w;
    WindowControls& f = w.controls;
    open(w, subtitleFile(timeLines));
    // A copy of the entries, since the list itself is what the command might change.
    const std::vector<SubtitleEntry> before(w.document.entries().begin(),
                                            w.document.entries().end());
    // Nine rows and a foreign text make a refill visible: it would set the count back and replace
    // "stale" by the entry's own text.
    f.entryTable->setRowCount(9);
    f.entryTable->setCell(2, 1, "stale");
    const QStringList shownBefore = table(f);

    shift(w, texts, add);
    QCOMPARE(w.dialogs.log, QStringList({"open", "error: " + shown}));
    QVERIFY(std::vector<SubtitleEntry>(w.document.entries().begin(), w.document.entries().end()) ==
            before);
    QCOMPARE(table(f), shownBefore);
    // The amount is stored although the shift failed: Ok stores it before the entries are checked.
    QCOMPARE(stored(w.document), texts + QStringList(add ? "add" : "subtract"));
    // The dialog keeps the texts for the user to correct.
    QCOMPARE(fields(w.dialog), texts);
}

void ShiftDialogTest::rowCounts_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    // The count is the larger of five and the entries plus the header: 7 + 1 = 8, while 2 + 1 = 3
    // stays at five. Unlike after Add, no empty row is kept at the end.
    QTest::newRow("seven entries") << 7 << 8;
    QTest::newRow("two entries") << 2 << 5;
    QTest::newRow("no entry") << 0 << 5;
}

// The table goes back to five rows and grows with the entries; rows after the last entry keep
// what they showed.
void ShiftDialogTest::rowCounts() {
    QFETCH(int, entries);
    QFETCH(int, rows);
    QStringList timeLines;
    QStringList expected = {"Start Time --> Finish Time Text"};
    const char* const names[] = {"one", "two", "three", "four", "five", "six", "seven"};
    for (int i = 0; i < entries; ++i) {
        // arg() replaces both places marked %1. Entry 0 runs from 10.000 to 10.500 s and is
        // expected a second later, from 11.000 to 11.500 s.
        timeLines << QString("00:00:%1:000 --> 00:00:%1:500").arg(10 + i);
        expected << QString("00:00:%1:000 --> 00:00:%1:500 %2").arg(11 + i).arg(names[i]);
    }
    ShiftWindow w;
    WindowControls& f = w.controls;
    open(w, subtitleFile(timeLines));
    // More rows than any case expects, so the table has to be cut back in all three.
    f.entryTable->setRowCount(12);
    for (int r = entries + 1; r < 12; ++r)
        f.entryTable->setCell(2, r, "stale");
    // Two entries give three lines with the header, so two stale rows follow. With seven entries
    // the list already has its eight lines and nothing is added.
    while (expected.size() < rows)
        expected << " -->  stale";

    shift(w, {"0", "0", "1", "0"}, true);
    QCOMPARE(w.dialogs.log, QStringList({"open"}));
    QCOMPARE(f.entryTable->rowCount(), rows);
    QCOMPARE(table(f), expected);
}

void ShiftDialogTest::beforeAnyOpen() {
    ShiftWindow w;
    WindowControls& f = w.controls;
    // An entry typed by hand puts something in the list, so the refusal below is about no file
    // having been opened and not about an empty list.
    f.startTimeEdit->setText("00:00:01:000");
    f.finishTimeEdit->setText("00:00:02:000");
    f.addEntryButton->click();
    const QStringList shownBefore = table(f);
    // Starts as true, so false can come only from the timer having looked at the dialog.
    bool shown = true;
    whenShown(
        w.dialog, [](DialogControls& d) { d.okButton->click(); }, &shown);
    f.shiftAction->trigger();
    // No dialog ran an event loop, so the timer may still be waiting. It has to fire here, before
    // the flag is read and while the flag still exists.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QCOMPARE(w.dialogs.log, QStringList({"message: Please open a subtitle before!"}));
    QCOMPARE(entrySeconds(w.document), QStringList({"1.000-2.000"}));
    QCOMPARE(table(f), shownBefore);
    QCOMPARE(stored(w.document), QStringList({"", "", "", "", "subtract"}));
}

// With Qt Widgets in use this creates a QApplication, which must exist before a window or dialog
// is made. The moc include after it supplies the meta-object code for a class declared in a source
// file.
QTEST_MAIN(ShiftDialogTest)
#include "ShiftDialogTest.moc"
