#pragma once

#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <QKeyCombination>
#include <QTest>
#include <QWidget>

// The window shown and active, as keys reach it only then.
inline void showActive(QWidget& window) {
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// One key with its modifiers, as the user presses it, to the widget that has the focus there.
inline void press(QWidget* target, QKeyCombination key) {
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

// The window as the key tables start it: one entry in a table of five rows, its row selected,
// the player at 3.5 s, a second in the time fields and "Hello" in the first line with the cursor
// before it, so that a key that typed would show; shown, active, and `target` focused.
inline void prepareForKeys(TestWindow& w, QWidget* target) {
    WindowControls& f = w.controls;
    w.document.appendEntry(makeEntry(10, 11, "Loaded", "two"));
    f.entryTable->setRowCount(5);
    f.entryTable->showEntries();
    f.entryTable->selectRows(1, 1);
    w.player->position = 3.5;
    f.startTimeEdit->setText("00:00:01:000");
    f.finishTimeEdit->setText("00:00:02:000");
    f.firstLineEdit->setText("Hello");
    f.firstLineEdit->setCursorPosition(0);
    showActive(*w.window);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
}
