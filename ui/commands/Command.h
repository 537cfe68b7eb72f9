#pragma once

#include <QKeyCombination>
#include <QString>

#include <array>
#include <span>
#include <string_view>
#include <vector>

struct CommandContext;

// Where a command's keys work: anywhere in the window, from inside a text field too, or only while
// the table has the focus (in a text field Delete deletes a character).
enum class KeyScope { Window, TableOnly };

// One thing the user can do, as every window that offers it shows it: the button, menu item or
// switch is made from this entry, and its keys click it, so a key runs the very command of its
// button. A command with neither button nor menu item has keys alone.
struct Command {
    // Names the control that shows it: <name>Button, <name>Action or <name>Check.
    std::string_view name = {};
    std::string_view caption = {};
    std::array<QKeyCombination, 2> keys = {};
    KeyScope keyScope = KeyScope::Window;
    // A line more for the tooltip, under the caption and the key.
    std::string_view toolTipNote = {};
    // The name of the step by which its change of the list is taken back; none when empty.
    std::string_view step = {};
    void (*run)(CommandContext&) = nullptr;
    // For a switch: turns it on or off. A switch has no run.
    void (*toggle)(CommandContext&, bool on) = nullptr;
    // Whether it can run now; always when none.
    bool (*enabled)(const CommandContext&) = nullptr;
    // The caption as the state has it now ("Undo Eltol"); the fixed caption when none.
    QString (*currentCaption)(const CommandContext&) = nullptr;
};

// Each group of commands, in the file of its concern.
std::span<const Command> fileCommands();
std::span<const Command> listCommands();
std::span<const Command> rowCommands();
std::span<const Command> positionCommands();
std::span<const Command> playbackCommands();
std::span<const Command> timingCommands();
std::span<const Command> historyCommands();
std::span<const Command> viewCommands();
std::span<const Command> textCommands();

// Every command of every group.
const std::vector<const Command*>& allCommands();
// The command called `name`, from any group. Asking for one that does not exist is a mistake in
// the program, which stops it there, naming the command.
const Command& command(std::string_view name);
