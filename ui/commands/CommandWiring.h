#pragma once

#include <string_view>

class QCheckBox;
class QMenuBar;
class QPushButton;
class QWidget;
struct Command;
struct CommandContext;

// Where a window's command keys work: `window` for keys of the whole window, `table` for those
// that work only while the table has the focus.
struct KeyTargets {
    QWidget* window;
    QWidget* table = nullptr;
};

// A button that shows the command and runs it; its keys click it, and its tooltip names the
// first of them.
QPushButton* makeButton(CommandContext& context, const Command& command, QWidget* parent,
                        const KeyTargets& keys);
// A check box that turns the command's switch on and off; its keys click it.
QCheckBox* makeCheck(CommandContext& context, const Command& command, QWidget* parent);
// Keys in `window` that run the command, which has no button there.
void addKeys(CommandContext& context, const Command& command, QWidget* window);
// The menus and their items in the order of the menu bar's layout.
void buildMenuBar(CommandContext& context, QMenuBar* bar);
// The menu items whose captions or enabled states follow the state, brought up to date.
void refreshMenuItems(const CommandContext& context, QMenuBar* bar);
