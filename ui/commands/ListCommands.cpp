// Changes of the whole list or of many rows: appending a second file, shifting every entry or the
// selected rows, another frame rate, the line through two points, synchronising to speech.
#include "core/Messages.h"
#include "core/Retiming.h"
#include "media/MediaModuleLoader.h"
#include "media/ReferenceSpeech.h"
#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/EntryTable.h"
#include "ui/FrameRateDialog.h"
#include "ui/Labels.h"
#include "ui/Messages.h"
#include "ui/ShiftDialog.h"
#include "ui/SynchroniseDialog.h"
#include "ui/TwoPointDialog.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"
#include "ui/commands/RowCommands.h"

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

// The new times in one step, or why not.
void retime(CommandContext& c, const Retiming& retiming) {
    if (tellRefusal(c, retiming.refusal))
        c.document.retimeEntries(retiming.times);
}

int sizeOf(EntryRange range) {
    return range.empty() ? 0 : range.last - range.first + 1;
}

// Every entry or the selected rows, from one frame rate to another.
void changeFrameRate(CommandContext& c) {
    const EntryRange selected = selectedEntries(c);
    const std::optional<FrameRateDialog::Answer> answer =
        madeOnFirstUse(c, &CommandContext::frameRateDialog, "frameRateDialog")
            .ask(c.document.count(), sizeOf(selected), c.video->frameRate());
    if (!answer)
        return;
    const std::optional<FrameRate> from = parseFrameRate(answer->from.toStdString());
    const std::optional<FrameRate> to = parseFrameRate(answer->to.toStdString());
    if (!from || !to)
        return c.dialogs.showMessage(
            text(messages::kNotAFrameRate).arg(from ? answer->to : answer->from));
    const EntryList& entries = c.document.entries();
    retime(c, ::changeFrameRate(entries, answer->selectedOnly ? selected : EntryRange::all(entries),
                                *from, *to));
}

// Every entry along the line through two entries and the times they should start at: the first
// and the last selected row, or the first and the last entry, unless the user chooses others.
void synchroniseTwoPoints(CommandContext& c) {
    if (c.document.count() < 2)
        return tell(c, messages::kTwoEntriesNeeded);
    const EntryRange selected = selectedEntries(c);
    const bool fromSelection = sizeOf(selected) > 1;
    const std::optional<TwoPointDialog::Answer> answer =
        madeOnFirstUse(c, &CommandContext::twoPointDialog, "twoPointDialog")
            .ask(c.document, fromSelection ? selected.first : 0,
                 fromSelection ? selected.last : c.document.count() - 1);
    if (!answer)
        return;
    // A time that is no time is refused as "Add text to the grid" refuses it.
    const auto milliseconds = [](const QString& typed) {
        return millisecondsOf(secondsFromDigits(digitsFromTypedText(typed.toStdString())));
    };
    const std::int64_t firstStart = milliseconds(answer->firstTime);
    const std::int64_t secondStart = milliseconds(answer->secondTime);
    retime(c, ::synchroniseTwoPoints(c.document.entries(), answer->first, firstStart,
                                     answer->second, secondStart));
}

// The selected rows moved by the amount of the shift dialog; the list's shift amount stays the
// one "Eltol" last used.
void shiftSelectedRows(CommandContext& c) {
    const EntryRange rows = selectedEntries(c);
    if (rows.empty())
        return tell(c, messages::kNoEntriesSelected);
    const std::optional<ShiftAmount> amount = c.shiftDialog->ask();
    if (!amount)
        return;
    retime(c, shiftRange(c.document.entries(), rows, shiftAmountMilliseconds(*amount)));
}

// Every entry to the speech of the open video, or to a subtitle file timed right for it, read as
// Import reads; the dialog changes nothing until Apply.
void synchroniseToSpeech(CommandContext& c) {
    if (c.document.count() == 0)
        return tell(c, messages::kSyncNoEntries);
    const SynchroniseDialog::Subject subject{
        c.document, *c.video, [&c] { return c.dialogs.importFileName(); },
        [&c](const QString& name) {
            return referenceSpeech(c.media.module(), QFile::encodeName(name).toStdString(),
                                   c.document.charsetFallback());
        }};
    const std::optional<std::vector<NewTimes>> times =
        madeOnFirstUse(c, &CommandContext::synchroniseDialog, "synchroniseDialog").ask(subject);
    if (times)
        c.document.retimeEntries(*times);
}

constexpr Command kCommands[] = {
    {.name = "appendSubtitle", .caption = "Hozzáfüz", .step = "Hozzáfüz", .run = appendSubtitle},
    {.name = "shift", .caption = "Eltol", .step = "Eltol", .run = shiftAllEntries},
    {.name = "changeFrameRate",
     .caption = labels::kChangeFrameRate,
     .step = labels::kChangeFrameRateStep,
     .run = changeFrameRate},
    {.name = "synchroniseTwoPoints",
     .caption = labels::kSynchroniseTwoPoints,
     .step = labels::kSynchroniseTwoPointsStep,
     .run = synchroniseTwoPoints},
    {.name = "shiftSelectedRows",
     .caption = labels::kShiftSelectedRows,
     .step = labels::kShiftSelectedRowsStep,
     .run = shiftSelectedRows},
    {.name = "synchronise",
     .caption = labels::kSynchronise,
     .step = labels::kSynchroniseStep,
     .run = synchroniseToSpeech},
};

} // namespace

std::span<const Command> listCommands() {
    return kCommands;
}
