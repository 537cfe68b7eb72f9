// Times that follow the video and the reader: a start or a finish moved onto a shot change, and
// the routine mending of the list's timing.
#include "core/SubtitleDocument.h"
#include "core/TimingRules.h"
#include "ui/EntryFields.h"
#include "ui/FixTimingDialog.h"
#include "ui/Labels.h"
#include "ui/TimingCheckWindow.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/RowCommands.h"
#include "ui/commands/ViewCommands.h"

#include <QLineEdit>

#include <optional>
#include <vector>

namespace {

template <ShotSnap Snap>
void snap(CommandContext& c) {
    constexpr bool finish = Snap == ShotSnap::FinishBeforeNext;
    c.video->checkAnalysable();
    // A field that is no time is refused as "Add text to the grid" refuses it.
    const double now = finish ? c.fields->finishSeconds() : c.fields->startSeconds();
    const std::vector<double> changes = c.video->shotChanges();
    const std::optional<double> target = snapToShotChange(changes, now, Snap, c.video->frameRate());
    if (!target)
        return;
    if (finish)
        c.fields->showFinish(*target);
    else
        c.fields->showStart(*target);
}

// The limits are the timing check's, and whatever the dialog changed of them goes back to it, so
// that it shows what is left.
void fixTiming(CommandContext& c) {
    TimingCheckWindow& check = timingCheckWindow(c);
    const FixTimingDialog::Subject subject{c.document, selectedEntries(c), c.video->frameRate(),
                                           c.video->shotChanges(), check.keptLimits()};
    const std::optional<FixTimingDialog::Answer> answer =
        madeOnFirstUse(c, &CommandContext::fixTimingDialog, "fixTimingDialog").ask(subject);
    if (!answer)
        return;
    check.setLimits(answer->limits);
    c.document.retimeEntries(answer->plan.newTimes());
}

// The snaps in the main window and the timeline window alike.
constexpr Command kCommands[] = {
    {.name = "startToPreviousShot",
     .caption = labels::kStartToPreviousShot,
     .keys = {Qt::Key_F7},
     .run = snap<ShotSnap::StartToPrevious>},
    {.name = "startToNextShot",
     .caption = labels::kStartToNextShot,
     .keys = {Qt::Key_F8},
     .run = snap<ShotSnap::StartToNext>},
    {.name = "finishBeforeNextShot",
     .caption = labels::kFinishBeforeNextShot,
     .keys = {Qt::Key_F9},
     .run = snap<ShotSnap::FinishBeforeNext>},
    {.name = "fixTiming",
     .caption = labels::kFixTiming,
     .step = labels::kFixTimingStep,
     .run = fixTiming},
};

} // namespace

std::span<const Command> timingCommands() {
    return kCommands;
}
