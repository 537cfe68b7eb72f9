/*
 * Builds widgets, shortcuts and menus from Command descriptions and connects them to runCommand or
 * runToggle. A key on a button or check box clicks the widget, so mouse and keyboard take the same
 * path, while addKeys runs the command directly. buildMenuBar creates the actions from kMenuBar
 * and ends by calling refreshMenuItems, which finds them again by object name. The handlers keep
 * references to the context and the command, so both must outlive the widgets.
 */
#include "ui/commands/CommandWiring.h"

#include "ui/DisplayText.h"
#include "ui/Labels.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandRunner.h"

#include <QAction>
#include <QCheckBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>

namespace {

// The menu bar: no item has a check mark or a picture, no described item has a key, and every
// described item is always enabled; the commands test their own preconditions. An item without a
// menu stands on the bar itself. Added items follow the described ones in their menu.
struct MenuItem {
    std::string_view menu;
    std::string_view command;
    bool separatorBefore = false;
};

// Rows of one menu must stay next to each other: buildMenuBar starts a new menu whenever the title
// changes, so a "File" row after the "Edit" rows would make a second File menu.
constexpr MenuItem kMenuBar[] = {
    {"File", "openVideo"},
    {"File", "saveSubtitle"},
    {"File", "openSubtitle"},
    {"File", "exit"},
    {"File", "export", true},
    {"File", "import"},
    {"File", "recover"},
    {"Edit", "appendSubtitle"},
    {"Edit", "shift"},
    {"Edit", "undo", true},
    {"Edit", "redo"},
    {"Edit", "replaceRow", true},
    {"Edit", "finishAndStartNext", true},
    {"Edit", "fixTiming", true},
    {"Edit", "changeFrameRate"},
    {"Edit", "synchroniseTwoPoints"},
    {"Edit", "shiftSelectedRows"},
    {"Edit", "find", true},
    {"Edit", "findNext"},
    {"Edit", "replace"},
    {"Edit", "synchronise", true},
    {{}, "help"},
    {labels::kViewMenu, "timeline"},
    {labels::kViewMenu, "timingCheck"},
    {labels::kViewMenu, "spelling"},
    {labels::kViewMenu, "slower", true},
    {labels::kViewMenu, "faster"},
    {labels::kViewMenu, "normalSpeed"},
    {labels::kViewMenu, "playEntry", true},
    {labels::kViewMenu, "playBeforeStart"},
    {labels::kViewMenu, "playAfterFinish"},
};

// The suffix keeps a command's widgets apart: "undo" gives "undoAction" in the menu and would give
// "undoButton" on a button. refreshMenuItems rebuilds the same name, so a change here must serve
// both.
QString objectName(const Command& command, const char* kind) {
    return text(command.name) + QLatin1String(kind);
}

bool hasKey(QKeyCombination key) {
    return key.key() != Qt::Key_unknown;
}

QString keyText(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// The first line comes from the first key slot, as in "Start Time (F5)", and a note goes on a line
// of its own. With neither, the widget's tooltip is left alone.
void setToolTip(QWidget* widget, const Command& command) {
    QString tip;
    if (hasKey(command.keys[0]))
        tip = QStringLiteral("%1 (%2)").arg(text(command.caption), keyText(command.keys[0]));
    if (!command.toolTipNote.empty())
        tip += QLatin1Char('\n') + text(command.toolTipNote);
    if (!tip.isEmpty())
        widget->setToolTip(tip);
}

// Each of the command's keys clicks the button.
void clickWithKeys(const Command& command, QAbstractButton* button, const KeyTargets& targets) {
    const bool tableOnly = command.keyScope == KeyScope::TableOnly;
    for (const QKeyCombination key : command.keys) {
        if (!hasKey(key))
            continue;
        auto* shortcut =
            new QShortcut(QKeySequence(key), tableOnly ? targets.table : targets.window);
        // A QShortcut works in its whole window by default; this narrows it to the moments when
        // the table itself has the focus.
        if (tableOnly)
            shortcut->setContext(Qt::WidgetShortcut);
        // Going through click() means that a disabled button ignores its keys too.
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}

} // namespace

QPushButton* makeButton(CommandContext& context, const Command& command, QWidget* parent,
                        const KeyTargets& keys) {
    auto* button = new QPushButton(text(command.caption), parent);
    button->setObjectName(objectName(command, "Button"));
    // In a dialog, Qt would otherwise let Enter press this button when it has the focus.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, parent,
                     [&context, &command] { runCommand(context, command); });
    clickWithKeys(command, button, keys);
    setToolTip(button, command);
    return button;
}

QCheckBox* makeCheck(CommandContext& context, const Command& command, QWidget* parent) {
    auto* check = new QCheckBox(text(command.caption), parent);
    check->setObjectName(objectName(command, "Check"));
    // The toggled signal also comes when code changes the state with setChecked, so that runs the
    // command as well.
    QObject::connect(check, &QCheckBox::toggled, parent,
                     [&context, &command](bool on) { runToggle(context, command, on); });
    // No table is given here, so the command's key scope must not be TableOnly.
    clickWithKeys(command, check, {parent});
    setToolTip(check, command);
    return check;
}

void addKeys(CommandContext& context, const Command& command, QWidget* window) {
    for (const QKeyCombination key : command.keys) {
        if (hasKey(key))
            QObject::connect(new QShortcut(QKeySequence(key), window), &QShortcut::activated,
                             window, [&context, &command] { runCommand(context, command); });
    }
}

void buildMenuBar(CommandContext& context, QMenuBar* bar) {
    QMenu* menu = nullptr;
    for (const MenuItem& item : kMenuBar) {
        const Command& command = ::command(item.command);
        if (item.menu.empty()) {
            bar->addAction(text(command.caption))->setObjectName(objectName(command, "Action"));
            // Forgetting the menu makes the next row that names one open a new menu to the right
            // of this item.
            menu = nullptr;
            continue;
        }
        const QString title = text(item.menu);
        if (!menu || menu->title() != title) {
            menu = bar->addMenu(title);
            menu->setObjectName(title.toLower() + QStringLiteral("Menu"));
        }
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(text(command.caption));
        action->setObjectName(objectName(command, "Action"));
        QList<QKeySequence> keys;
        for (const QKeyCombination key : command.keys) {
            if (hasKey(key))
                keys << QKeySequence(key);
        }
        // The menu shows the first of these keys. They must not also be set by makeButton or
        // addKeys in the same window, because Qt treats a doubled shortcut as ambiguous and
        // triggers neither.
        action->setShortcuts(keys);
        QObject::connect(action, &QAction::triggered, bar,
                         [&context, &command] { runCommand(context, command); });
    }
    // Gives undo and redo their first captions and enabled states. Their callbacks read the
    // context's history, so it must be set before the bar is built.
    refreshMenuItems(context, bar);
}

void refreshMenuItems(const CommandContext& context, QMenuBar* bar) {
    for (const MenuItem& item : kMenuBar) {
        const Command& command = ::command(item.command);
        if (!command.enabled && !command.currentCaption)
            continue;
        // The search goes down into the menus, which own their actions. The result is used
        // unchecked, so buildMenuBar must have filled this bar first.
        auto* action = bar->findChild<QAction*>(objectName(command, "Action"));
        if (command.currentCaption)
            action->setText(command.currentCaption(context));
        if (command.enabled)
            action->setEnabled(command.enabled(context));
    }
}
