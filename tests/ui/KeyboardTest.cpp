// The window's keys over a fake player: each runs its button's handler, from inside a text field
// too, and Tab walks the controls through the grid and out of it.
#include "tests/ui/Keys.h"
#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

#include <utility>

// Sends key events to a real window over a fake player and compares what follows with what the
// matching button should do. The table-driven test readies the window with prepareForKeys,
// snapshots it in an Effects, presses one key and compares the listed changes. The other tests
// cover refused player calls, tooltips, Enter on a button and the Tab order. Each test builds its
// own TestWindow, so only the default locale, set once at the start, is shared. A test that
// presses keys must first have the window active and a widget focused.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void keys_data();
    void keys();
    void keysGoThroughTheErrorBox();
    void tooltipsNameTheKeys();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void tabWalksThroughTheGridAndOut();
};

// Runs once before the first test and holds for all of them. The Ctrl+G row relies on it: with a
// German default its offered text would be "3,5" and not "3.5".
void KeyboardTest::initTestCase() {
    // The default text of "Goto Position" follows the locale.
    QLocale::setDefault(QLocale::c());
}

// The lines of a row must stand in the order in which Effects::seen writes them: first line,
// start, finish, second line, then the entry count, the player's calls and last the boxes.
void KeyboardTest::keys_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("inGrid");
    // What the key did, as "what: value" lines: fields that changed, the list's size when it
    // changed, the player's calls and the boxes shown.
    QTest::addColumn<QStringList>("effects");

    // A row lists the whole effect of its key, so an unexpected extra change fails it as much as a
    // missing one. Without the last argument the key goes to the first text field.
    const auto row = [](const char* name, QKeyCombination key, QStringList effects,
                        bool inGrid = false) { QTest::newRow(name) << key << inGrid << effects; };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    // The player stands at 3.5 s while the fields hold 1 s and 2 s, so a captured time always
    // differs from the old text and shows up.
    row("F5", Qt::Key_F5, {"startTimeEdit: 00:00:03:500"});
    row("F6", Qt::Key_F6, {"finishTimeEdit: 00:00:03:500"});
    row("Ctrl+Return", ctrl | Qt::Key_Return, {"entries: 2"});
    // The Enter of the keypad comes with the keypad modifier.
    row("Ctrl+Enter", ctrl | Qt::KeypadModifier | Qt::Key_Enter, {"entries: 2"});
    // The values are those of the entry prepareForKeys appends, from 10 to 11 s. Loading it also
    // moves the player to its start, hence the write of 10.
    row("Ctrl+L", ctrl | Qt::Key_L,
        {"firstLineEdit: Loaded", "startTimeEdit: 00:00:10:000", "finishTimeEdit: 00:00:11:000",
         "secondLineEdit: two", "write: 10"});
    // Only the question appears. A removed entry would add the line "entries: 0".
    row("Delete in the grid", Qt::Key_Delete, {"confirm: Are you sure to delete this?"}, true);
    // The cursor stands before "Hello", so the key takes the H. No confirm line may follow: in a
    // text field the key must not reach the grid's command.
    row("Delete in a text field deletes a character", Qt::Key_Delete, {"firstLineEdit: ello"});
    row("Ctrl+G", ctrl | Qt::Key_G, {"input: New Position | Please enter the new position: | 3.5"});
    row("Alt+Left", alt | Qt::Key_Left, {"write: 2.5"});
    row("Alt+Right", alt | Qt::Key_Right, {"write: 4.5"});
    // 3.5 - 10 = -6.5: the step is passed on without stopping at zero, as is 3.5 - 60 = -56.5 for
    // Alt+Down.
    row("Alt+Shift+Left", alt | Qt::ShiftModifier | Qt::Key_Left, {"write: -6.5"});
    row("Alt+Shift+Right", alt | Qt::ShiftModifier | Qt::Key_Right, {"write: 13.5"});
    row("Alt+Down", alt | Qt::Key_Down, {"write: -56.5"});
    row("Alt+Up", alt | Qt::Key_Up, {"write: 63.5"});
    row("Ctrl+Space", ctrl | Qt::Key_Space, {"play/pause"});
    row("Alt+Comma", alt | Qt::Key_Comma, {"frame: -1"});
    row("Alt+Period", alt | Qt::Key_Period, {"frame: 1"});
}

void KeyboardTest::keys() {
    QFETCH(QKeyCombination, key);
    QFETCH(bool, inGrid);
    QFETCH(QStringList, effects);

    TestWindow w;
    WindowControls& f = w.controls;
    // The cast gives both branches of the conditional one pointer type.
    QWidget* target = inGrid ? static_cast<QWidget*>(f.entryTable) : f.firstLineEdit;
    prepareForKeys(w, target);

    // Taken after the preparation, which itself changes the fields and the entry count. The
    // player's calls and the boxes are not compared with a snapshot but listed in full, so the
    // preparation must cause none.
    const Effects before(w);
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QCOMPARE(before.seen(), effects);
    QCOMPARE(QApplication::focusWidget(), target);
}

void KeyboardTest::keysGoThroughTheErrorBox() {
    TestWindow w;
    WindowControls& f = w.controls;
    // One failing operation for each key below: F5 reads the position, Ctrl+Space toggles playback
    // and Alt+Period steps a frame.
    w.player->failing = {FakePlayer::Op::Read, FakePlayer::Op::PlayPause,
                         FakePlayer::Op::FrameStep};
    showActive(f.window);
    f.firstLineEdit->setFocus();
    // The first element is wrapped by hand because a braced list in a range-for needs one type,
    // and a bare Qt::Key_F5 is not a QKeyCombination as the other two are.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_F5), Qt::ControlModifier | Qt::Key_Space,
          Qt::AltModifier | Qt::Key_Period})
        QTest::keyClick(f.firstLineEdit, key.key(), key.keyboardModifiers());
    QCOMPARE(w.dialogs.log, QStringList(3, "error: The player refused"));
    // Both fields started empty: a failed read must leave no time behind, and the space and the
    // period must not be typed as characters.
    QVERIFY(f.startTimeEdit->text().isEmpty());
    QVERIFY(f.firstLineEdit->text().isEmpty());
}

void KeyboardTest::tooltipsNameTheKeys() {
    TestWindow w;
    WindowControls& f = w.controls;
    QStringList tips;
    for (QPushButton* button :
         {f.startTimeButton, f.finishTimeButton, f.addEntryButton, f.gotoPositionButton,
          f.removeRowButton, f.loadRowButton, f.back1MinButton, f.back10SecButton, f.back1SecButton,
          f.forward1SecButton, f.forward10SecButton, f.forward1MinButton})
        tips << button->toolTip();
    // The texts are matched in the order of the button list above, so a button added there needs
    // its text at the same place here.
    QCOMPARE(tips,
             QStringList({"Start Time (F5)", "Finish Time (F6)",
                          "Add text to the grid (Ctrl+Return)\nEdit → Replace selected row "
                          "(Ctrl+R) puts the entry in place of the selected row.",
                          "Goto Position (Ctrl+G)", "Remove the selected  row (Del)",
                          "Load selected row (Ctrl+L)", "- 1 min (Alt+Down)",
                          "-10 sec (Alt+Shift+Left)", "-1 sec (Alt+Left)", "+1 sec (Alt+Right)",
                          "+10 sec (Alt+Shift+Right)", "+1 min (Alt+Up)"}));
}

void KeyboardTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Return") << QKeyCombination(Qt::Key_Return);
    QTest::newRow("keypad Enter") << (Qt::KeypadModifier | Qt::Key_Enter);
}

// As Space does; in a text field, Enter presses nothing.
void KeyboardTest::enterPressesTheFocusedButton() {
    QFETCH(QKeyCombination, key);
    TestWindow w;
    WindowControls& f = w.controls;
    w.player->position = 3.5;
    showActive(f.window);
    f.startTimeButton->setFocus();
    // Focus may arrive only after the event loop has run, so the check retries instead of
    // comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), f.startTimeButton);
    QTest::keyClick(f.startTimeButton, key.key(), key.keyboardModifiers());
    QCOMPARE(f.startTimeEdit->text(), QString("00:00:03:500"));

    // The start time is already filled by the button, so with this both times are present if Enter
    // should wrongly add an entry. The count and the log then show an entry or a complaint.
    f.finishTimeEdit->setText("00:00:04:000");
    f.firstLineEdit->setFocus();
    QTest::keyClick(f.firstLineEdit, key.key(), key.keyboardModifiers());
    QCOMPARE(w.document.count(), 0);
    QCOMPARE(w.dialogs.log, QStringList());
}

void KeyboardTest::tabWalksThroughTheGridAndOut() {
    TestWindow w;
    WindowControls& f = w.controls;
    showActive(f.window);
    f.firstLineEdit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.firstLineEdit);

    // A closed ring: 18 names for 17 controls, as the first field stands at both ends. The 17th
    // press must therefore come back to the start.
    QStringList order = {"firstLineEdit",      "secondLineEdit",    "startTimeEdit",
                         "finishTimeEdit",     "addEntryButton",    "loadRowButton",
                         "removeRowButton",    "startTimeButton",   "gotoPositionButton",
                         "finishTimeButton",   "entryTable",        "back1MinButton",
                         "back10SecButton",    "back1SecButton",    "forward1SecButton",
                         "forward10SecButton", "forward1MinButton", "firstLineEdit"};
    // Gives the name only of a direct child of the central widget. No focus, or focus on a widget
    // nested deeper, reads as "elsewhere" and fails the comparison.
    const auto focused = [&] {
        QWidget* widget = QApplication::focusWidget();
        return widget && widget->parentWidget() == f.window.centralWidget() ? widget->objectName()
                                                                            : QString("elsewhere");
    };
    // Notes the starting widget, then presses once for each further name, each time on whatever
    // has the focus by then. The whole path is compared at the end, so a failure shows where it
    // left the order.
    const auto walk = [&](const QStringList& expected, Qt::Key key,
                          Qt::KeyboardModifiers modifiers) {
        QStringList seen = {focused()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            seen << focused();
        }
        QCOMPARE(seen, expected);
    };
    walk(order, Qt::Key_Tab, Qt::NoModifier);
    // A failed QCOMPARE inside the lambda returns only from the lambda, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    // Shift+Tab arrives as Backtab with Shift. The first walk ended on firstLineEdit, where the
    // reversed list begins, so the focus needs no reset.
    walk(QStringList(order.rbegin(), order.rend()), Qt::Key_Backtab, Qt::ShiftModifier);
    if (QTest::currentTestFailed())
        return;

    // In the grid the arrows still move the row and Shift widens the range; Tab moves on.
    f.entryTable->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.entryTable);
    QTest::keyClick(f.entryTable, Qt::Key_Down);
    QTest::keyClick(f.entryTable, Qt::Key_Down, Qt::ShiftModifier);
    // The plain Down selects row 2 alone; Shift+Down keeps that end and stretches the range to row
    // 3.
    QCOMPARE(f.entryTable->selection().top, 2);
    QCOMPARE(f.entryTable->selection().bottom, 3);
    QTest::keyClick(f.entryTable, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.back1MinButton);
    // Tab must only move the focus: the range still ends at row 3.
    QCOMPARE(f.entryTable->selection().bottom, 3);
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
