// Times that follow the video: a start or a finish moved onto a shot change.
#include "core/TimingRules.h"
#include "ui/EntryFields.h"
#include "ui/Labels.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"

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

// In the main window and the timeline window alike.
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
};

} // namespace

std::span<const Command> timingCommands() {
    return kCommands;
}
