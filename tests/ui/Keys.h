#pragma once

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
