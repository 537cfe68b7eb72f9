// Taking the list's last change back and making it again.
#include "ui/DisplayText.h"
#include "ui/EditHistory.h"
#include "ui/Labels.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"

namespace {

// "Undo" alone, or followed by the name of the step it would take.
QString caption(std::string_view command, const QString& step) {
    return step.isEmpty() ? text(command) : QStringLiteral("%1 %2").arg(text(command), step);
}

constexpr Command kCommands[] = {
    {.name = "undo",
     .caption = labels::kUndo,
     .keys = {Qt::ControlModifier | Qt::Key_Z},
     .run = [](CommandContext& c) { c.history->undo(); },
     .enabled = [](const CommandContext& c) { return c.history->canUndo(); },
     .currentCaption =
         [](const CommandContext& c) { return caption(labels::kUndo, c.history->undoName()); }},
    {.name = "redo",
     .caption = labels::kRedo,
     .keys = {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, Qt::ControlModifier | Qt::Key_Y},
     .run = [](CommandContext& c) { c.history->redo(); },
     .enabled = [](const CommandContext& c) { return c.history->canRedo(); },
     .currentCaption =
         [](const CommandContext& c) { return caption(labels::kRedo, c.history->redoName()); }},
};

} // namespace

std::span<const Command> historyCommands() {
    return kCommands;
}
