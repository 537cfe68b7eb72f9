// Times that follow the video and the reader: a start or a finish moved onto a shot change or
// onto the edge of speech, and the routine mending of the list's timing.
#include "core/SpeechFrames.h"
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

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The field that was snapped shows where it went; nothing moves when there was nowhere to go.
void showSnapped(CommandContext& c, bool finish, std::optional<double> target) {
    if (!target)
        return;
    if (finish)
        c.fields->showFinish(*target);
    else
        c.fields->showStart(*target);
}

template <ShotSnap Snap>
void snap(CommandContext& c) {
    constexpr bool finish = Snap == ShotSnap::FinishBeforeNext;
    c.video->checkAnalysable();
    // A field that is no time is refused as "Add text to the grid" refuses it.
    const double now = finish ? c.fields->finishSeconds() : c.fields->startSeconds();
    const std::vector<double> changes = c.video->shotChanges();
    showSnapped(c, finish, snapToShotChange(changes, now, Snap, c.video->frameRate()));
}

enum class SpeechSnap { StartToOnsetBefore, StartToOnsetAfter, FinishToNearestEnd };

// As the shot snaps do, onto where the video's speech begins or ends. The first press reads the
// sound if the timeline has not, and moves nothing until it is read.
template <SpeechSnap Snap>
void snapToSpeech(CommandContext& c) {
    constexpr bool finish = Snap == SpeechSnap::FinishToNearestEnd;
    c.video->checkAnalysable();
    const double now = finish ? c.fields->finishSeconds() : c.fields->startSeconds();
    if (c.video->soundState() != TaskState::Done) {
        c.video->requestPeaks();
        return;
    }
    const std::vector<std::uint8_t> speech = c.video->speech();
    const std::optional<double> target =
        finish ? nearestOtherTime(speechEnds(speech), now)
               : snapToShotChange(speechOnsets(speech), now,
                                  Snap == SpeechSnap::StartToOnsetBefore ? ShotSnap::StartToPrevious
                                                                         : ShotSnap::StartToNext,
                                  0);
    showSnapped(c, finish, target);
}

// The limits are the timing check's, and whatever the dialog changed of them goes back to it, so
// that it shows what is left.
void fixTiming(CommandContext& c) {
    TimingCheckWindow& check = timingCheckWindow(c);
    const FixTimingDialog::Subject subject{c.document,
                                           selectedEntries(c),
                                           c.video->frameRate(),
                                           c.video->shotChanges(),
                                           speechSpans(c.video->speech()),
                                           check.keptLimits()};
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
    {.name = "startToSpeechBefore",
     .caption = labels::kStartToSpeechBefore,
     .keys = {QKeyCombination(Qt::ShiftModifier, Qt::Key_F7)},
     .run = snapToSpeech<SpeechSnap::StartToOnsetBefore>},
    {.name = "startToSpeechAfter",
     .caption = labels::kStartToSpeechAfter,
     .keys = {QKeyCombination(Qt::ShiftModifier, Qt::Key_F8)},
     .run = snapToSpeech<SpeechSnap::StartToOnsetAfter>},
    {.name = "finishToSpeechEnd",
     .caption = labels::kFinishToSpeechEnd,
     .keys = {QKeyCombination(Qt::ShiftModifier, Qt::Key_F9)},
     .run = snapToSpeech<SpeechSnap::FinishToNearestEnd>},
    {.name = "fixTiming",
     .caption = labels::kFixTiming,
     .step = labels::kFixTimingStep,
     .run = fixTiming},
};

} // namespace

std::span<const Command> timingCommands() {
    return kCommands;
}
