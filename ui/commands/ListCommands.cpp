// Changes of the whole list: appending a second file, shifting every entry.
#include "core/Messages.h"
#include "ui/Dialogs.h"
#include "ui/EntryTable.h"
#include "ui/Messages.h"
#include "ui/ShiftDialog.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

#include <QFile>

#include <optional>

namespace {

void appendSubtitle(CommandContext& c) {
    if (!c.document.isOpened())
        return tell(c, messages::kOpenBeforeAppending);
    const QString name = c.dialogs.openFileName();
    if (name.isEmpty())
        return;
    if (c.document.appendFile(QFile::encodeName(name).toStdString()) ==
        AppendOutcome::StoppedAtTimeOrder)
        tell(c, messages::kTimeOrder);
    c.table->setRowCount(EntryTable::kFixedDataRows + 1);
    c.table->showEntriesGrowing();
    if (c.document.lastReadSkippedLines())
        tell(c, messages::kLinesSkipped);
}

void shiftAllEntries(CommandContext& c) {
    if (!c.document.isOpened())
        return tell(c, messages::kOpenBeforeShifting);
    // Only Ok shifts: Cancel and the close box leave every entry where it was.
    const std::optional<ShiftAmount> amount = c.shiftDialog->ask();
    if (!amount)
        return;
    c.document.setShiftAmount(*amount);
    c.document.shiftEntries();
    c.table->setRowCount(EntryTable::kFixedDataRows + 1);
    c.table->showEntriesGrowing();
}

constexpr Command kCommands[] = {
    {.name = "appendSubtitle", .caption = "Hozzáfüz", .step = "Hozzáfüz", .run = appendSubtitle},
    {.name = "shift", .caption = "Eltol", .step = "Eltol", .run = shiftAllEntries},
};

} // namespace

std::span<const Command> listCommands() {
    return kCommands;
}
