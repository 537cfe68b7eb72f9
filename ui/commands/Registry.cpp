/*
 * Joins the command groups into one list, built on the first call and kept for good, and looks a
 * command up in it by name, taking the first match.
 */
#include "ui/commands/Command.h"

#include <QtGlobal>

#include <vector>

const std::vector<const Command*>& allCommands() {
    static const std::vector<const Command*> all = [] {
        std::vector<const Command*> commands;
        for (const auto group :
             {fileCommands, listCommands, rowCommands, positionCommands, playbackCommands,
              timingCommands, historyCommands, viewCommands, textCommands}) {
            // The list keeps addresses, so the span a group returns must point at storage that
            // lasts as long as the program.
            for (const Command& command : group())
                commands.push_back(&command);
        }
        return commands;
    }();
    return all;
}

const Command& command(std::string_view name) {
    for (const Command* command : allCommands()) {
        if (command->name == name)
            return *command;
    }
    // The length is passed because a string_view need not end in a null; qFatal ends the program,
    // so nothing is returned.
    qFatal("no command is called %.*s", static_cast<int>(name.size()), name.data());
}
