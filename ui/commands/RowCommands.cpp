// Entries one at a time: adding the fields' entry, removing, loading and replacing a row.
#include "ui/commands/RowCommands.h"

#include "core/TimingRules.h"
#include "playback/MediaPlayer.h"
#include "ui/EntryFields.h"
#include "ui/EntryTable.h"
#include "ui/Labels.h"
#include "ui/Messages.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

#include <QLineEdit>
#include <algorithm>

namespace {

// Whether the entry was added.
bool addEntry(CommandContext& c) {
    const EntryFields& f = *c.fields;
    // True here means the document took the entry; after a refusal the table is left as it was.
    if (!tellRefusal(c, c.document.addEntry(f.startText(), f.finishText(), f.firstLineText(),
                                            f.secondLineText())))
        return false;
    // The count already includes the new entry, and the row it may need is added before the
    // entries are shown.
    if (EntryTable::pastFixedRows(c.document.count()))
        c.table->setRowCount(c.table->rowCount() + 1);
    c.table->showEntries();
    return true;
}

// Removes the entry of a single selected row once the user agrees. Entry 0 stands in row 1, so the
// row number less one is the entry's index.
void removeSelectedRow(CommandContext& c) {
    const EntryTable::Selection selected = c.table->selection();
    if (selected.top != selected.bottom)
        return tell(c, messages::kChooseOneRow);
    if (!ask(c, messages::kConfirmRemoval))
        return;
    const RemoveOutcome removed = c.document.removeEntry(selected.top - 1);
    // With five entries, removing the one in row 2 leaves four, in rows 1 to 4, so row 5 is the
    // one to clear.
    c.table->showEntries();
    // The row under the last entry, or the selected one when there was nothing to remove.
    c.table->clearRow(removed == RemoveOutcome::ListWasEmpty ? selected.top
                                                             : c.document.count() + 1);
    if (EntryTable::pastFixedRows(c.document.count()))
        c.table->setRowCount(c.table->rowCount() - 1);
}

// Takes the bottom row of the selection, so a block of several rows loads its last one instead of
// being turned away as in removing and replacing.
void loadSelectedRow(CommandContext& c) {
    const SubtitleEntry& entry = c.document.entryAt(c.table->selection().bottom - 1);
    c.fields->showEntry(entry, c.document.charset());
    c.player.setCurrentPosition(entry.startSeconds);
}

// Puts the fields' times and texts into the selected row's entry. A selection of several rows is
// turned away before the document is asked, and the table is redrawn only when the document
// accepted the change.
void replaceSelectedRow(CommandContext& c) {
    const EntryTable::Selection selected = c.table->selection();
    if (selected.top != selected.bottom)
        return tell(c, messages::kChooseOneRow);
    const EntryFields& f = *c.fields;
    if (tellRefusal(c, c.document.replaceEntry(selected.top - 1, f.startText(), f.finishText(),
                                               f.firstLineText(), f.secondLineText())))
        c.table->showEntries();
}

// The finish taken from the player and the entry added; the next one starts two frames later, and
// its text is typed from its first line, wherever the last one was finished.
void finishAndStartNext(CommandContext& c) {
    // The position goes through the finish field because addEntry reads the fields; if the entry
    // is refused, that finish and the texts stay there to be corrected.
    c.fields->showFinish(c.player.currentPosition());
    if (!addEntry(c))
        return;
    // The finish is read back from the field, so the next start follows the time as shown there.
    // At 25 frames a second two frames last 0.08 s, so a finish of 10 s leads to a start of about
    // 10.08 s.
    c.fields->showStart(nextStartAfter(c.fields->finishSeconds(), c.video->frameRate()));
    c.fields->clearTexts();
    c.fields->firstLine()->setFocus(Qt::OtherFocusReason);
}

// The commands that change the list carry a step; loadRow touches only the fields and the player,
// so it has none. Return and Enter are separate keys in Qt, hence the paired shortcuts. Designated
// initialisers must keep the order in which Command declares its members.
constexpr Command kCommands[] = {
    {.name = "addEntry",
     .caption = "Add text to the grid",
     .keys = {Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::Key_Enter},
     .toolTipNote = labels::kReplaceRowHint,
     .step = "Add",
     .run = [](CommandContext& c) { addEntry(c); }},
    {.name = "removeRow",
     .caption = "Remove the selected  row",
     .keys = {Qt::Key_Delete},
     .keyScope = KeyScope::TableOnly,
     .step = "Remove",
     .run = removeSelectedRow},
    {.name = "loadRow",
     .caption = "Load selected row",
     .keys = {Qt::ControlModifier | Qt::Key_L},
     .run = loadSelectedRow},
    {.name = "replaceRow",
     .caption = labels::kReplaceSelectedRow,
     .keys = {Qt::ControlModifier | Qt::Key_R},
     .step = "Replace",
     .run = replaceSelectedRow},
    {.name = "finishAndStartNext",
     .caption = labels::kFinishAndStartNext,
     .keys = {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Return,
              Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Enter},
     .step = "Add",
     .run = finishAndStartNext},
};

} // namespace

std::span<const Command> rowCommands() {
    return kCommands;
}

void goToEntry(CommandContext& c, int index) {
    const SubtitleEntry& entry = c.document.entryAt(index);
    c.table->selectRows(index + 1, index + 1);
    c.table->scrollTo(c.table->model()->index(index, 0));
    c.player.setCurrentPosition(entry.startSeconds);
}

// The document takes times as digits, so the seconds are converted first. The result of
// tellRefusal is dropped, so the caller does not learn whether the times were accepted.
void retimeEntry(CommandContext& c, int index, double start, double finish) {
    tellRefusal(c,
                c.document.retimeEntry(index, digitsFromSeconds(start), digitsFromSeconds(finish)));
}

// Both ends are clamped to the list. With three entries, rows 2 to 6 give {1, 2}, while rows 5 to
// 6 give {4, 2}, whose first lies past its last and so means no entries.
EntryRange selectedEntries(const CommandContext& c) {
    const EntryTable::Selection selected = c.table->selection();
    return {std::max(selected.top - 1, 0), std::min(selected.bottom - 1, c.document.count() - 1)};
}
