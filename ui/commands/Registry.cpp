#include "ui/commands/Command.h"

#include <QtGlobal>

#include <array>

const Command& command(std::string_view name) {
    for (const auto group : {fileCommands, listCommands, rowCommands, positionCommands,
                             playbackCommands, timingCommands, historyCommands, viewCommands}) {
        for (const Command& command : group()) {
            if (command.name == name)
                return command;
        }
    }
    qFatal("no command is called %.*s", static_cast<int>(name.size()), name.data());
}
