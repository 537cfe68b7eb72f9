// The command registry as the windows use it: a name and a key belong to one command, and each
// key runs the very command of the control that shows it, in whichever window shows it.
#include "tests/ui/Keys.h"
#include "tests/ui/TestWindow.h"
#include "ui/commands/Command.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <set>

class CommandRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void namesAndKeysBelongToOneCommand();
    void menuItemsCarryTheirCommandsKeys();
    void keysClickTheControlsThatShowTheirCommands();
};

void CommandRegistryTest::namesAndKeysBelongToOneCommand() {
    std::set<std::string_view> names;
    std::map<int, std::string_view> keys;
    for (const Command* command : allCommands()) {
        QVERIFY2(names.insert(command->name).second, command->name.data());
        for (const QKeyCombination key : command->keys) {
            if (key.key() == Qt::Key_unknown)
                continue;
            const auto [taken, added] = keys.emplace(key.toCombined(), command->name);
            QVERIFY2(added, qPrintable(QKeySequence(key).toString() + " is set for both " +
                                       taken->second.data() + " and " + command->name.data()));
        }
        // A command runs, or turns a switch, or is only a caption on the menu bar (Help).
        QVERIFY2(!(command->run && command->toggle), command->name.data());
    }
    QCOMPARE(&command("undo"), &command("undo"));
}

void CommandRegistryTest::menuItemsCarryTheirCommandsKeys() {
    TestWindow w;
    const QList<QAction*> actions = w.window->menuBar()->findChildren<QAction*>();
    int items = 0;
    for (QAction* action : actions) {
        if (!action->objectName().endsWith("Action"))
            continue;
        ++items;
        const Command& command = ::command(action->objectName().chopped(6).toStdString());
        QList<QKeySequence> expected;
        for (const QKeyCombination key : command.keys) {
            if (key.key() != Qt::Key_unknown)
                expected << QKeySequence(key);
        }
        QCOMPARE(action->shortcuts(), expected);
        if (!command.currentCaption)
            QCOMPARE(action->text(),
                     QString::fromUtf8(command.caption.data(), qsizetype(command.caption.size())));
    }
    QCOMPARE(items, 31);
}

// Each key of a command clicks the button or switch that shows it, once: in the main window from
// inside a text field (or from the table, for keys that belong to it), in the timeline window from
// the window.
void CommandRegistryTest::keysClickTheControlsThatShowTheirCommands() {
    TestWindow w;
    TimelineControls timeline(*w.window);
    int controls = 0;
    for (const Command* command : allCommands()) {
        for (QWidget* window :
             {static_cast<QWidget*>(w.window.get()), static_cast<QWidget*>(&timeline.window)}) {
            QAbstractButton* shown = nullptr;
            for (const char* kind : {"Button", "Check"}) {
                if (!shown)
                    shown = window->findChild<QAbstractButton*>(
                        QString::fromUtf8(command->name.data(), qsizetype(command->name.size())) +
                        kind);
            }
            // The timeline window is a child of the main window, but a window of its own.
            if (!shown || shown->window() != window || command->keys[0].key() == Qt::Key_unknown)
                continue;
            ++controls;
            QWidget* target = command->keyScope == KeyScope::TableOnly
                                  ? static_cast<QWidget*>(w.controls.entryTable)
                                  : w.controls.firstLineEdit;
            if (window == &timeline.window) {
                timeline.window.show();
                target = &timeline.window;
                // Keys go to the active window's shortcuts.
                QApplication::setActiveWindow(&timeline.window);
            } else {
                showActive(*w.window);
                target->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), target);
            }
            for (const QKeyCombination key : command->keys) {
                if (key.key() == Qt::Key_unknown)
                    continue;
                QSignalSpy clicks(shown, &QAbstractButton::clicked);
                press(target, key);
                QVERIFY2(clicks.size() == 1,
                         qPrintable(shown->objectName() + " by " + QKeySequence(key).toString()));
            }
        }
    }
    // Twelve buttons in the main window, six snapping buttons and two switches in the timeline.
    QCOMPARE(controls, 20);
}

QTEST_MAIN(CommandRegistryTest)
#include "CommandRegistryTest.moc"
