#pragma once

#include "tests/ui/TestWindow.h"

#include <QApplication>
#include <QKeyCombination>
#include <QLineEdit>
#include <QStringList>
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

inline QString number(double value) {
    return QString::number(value, 'g', 17);
}

// What changed since it was made, as "what: value" lines: the fields, the list's size, the
// player's calls and the boxes shown; a key table compares it with what the key should do.
class Effects {
public:
    explicit Effects(TestWindow& w)
        : m_w(w), m_fields{w.controls.firstLineEdit, w.controls.startTimeEdit,
                           w.controls.finishTimeEdit, w.controls.secondLineEdit} {
        for (QLineEdit* field : m_fields)
            m_before << field->text();
        m_entries = w.document.count();
    }

    QStringList seen() const {
        QStringList seen;
        for (int i = 0; i < 4; ++i)
            if (m_fields[i]->text() != m_before[i])
                seen << m_fields[i]->objectName() + ": " + m_fields[i]->text();
        if (m_w.document.count() != m_entries)
            seen << QString("entries: %1").arg(m_w.document.count());
        for (double position : m_w.player->writes)
            seen << "write: " + number(position);
        for (int i = 0; i < m_w.player->playPauses; ++i)
            seen << "play/pause";
        for (int step : m_w.player->frameSteps)
            seen << QString("frame: %1").arg(step);
        for (double speed : m_w.player->speeds)
            seen << "speed: " + number(speed);
        // To the microsecond: a time of a field plus a second is no exact binary fraction.
        for (const auto& [from, to] : m_w.player->ranges)
            seen << "range: " + QString::number(from, 'g', 12) + " to " +
                        QString::number(to, 'g', 12);
        seen << m_w.dialogs.log;
        return seen;
    }

private:
    TestWindow& m_w;
    QLineEdit* m_fields[4];
    QStringList m_before;
    int m_entries = 0;
};
