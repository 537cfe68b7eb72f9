#include "ui/commands/CommandRunner.h"

#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/EditHistory.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"

void showError(Dialogs& dialogs, std::string_view text) noexcept {
    try {
        // A NUL quoted from a file shows as a mark instead of cutting the message short.
        QString shown = ::text(text);
        shown.replace(QChar(u'\0'), QChar(0x2400));
        dialogs.showError(shown);
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}

void runStep(CommandContext& context, std::string_view step,
             const std::function<void()>& work) noexcept {
    runGuarded(context.dialogs, [&] {
        if (step.empty())
            work();
        else
            context.history->record(::text(step), work);
    });
}

void runCommand(CommandContext& context, const Command& command) noexcept {
    if (!command.run || (command.enabled && !command.enabled(context)))
        return;
    runStep(context, command.step, [&] { command.run(context); });
}

void runToggle(CommandContext& context, const Command& command, bool on) noexcept {
    if (command.toggle)
        runStep(context, command.step, [&] { command.toggle(context, on); });
}
