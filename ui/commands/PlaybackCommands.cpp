// Playing for timing: slower and faster, the entry in the fields, a second around a boundary.
#include "core/Messages.h"
#include "core/TimingRules.h"
#include "playback/MediaPlayer.h"
#include "ui/EntryFields.h"
#include "ui/Labels.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

namespace {

// Direction goes to nextSpeed: -1 for slower, +1 for faster, 0 for normal speed. When the answer
// equals the current speed, the player is not called.
template <int Direction>
void changeSpeed(CommandContext& c) {
    const double now = c.player.speed();
    const double next = nextSpeed(now, Direction);
    if (next != now)
        c.player.setSpeed(next);
}

void playEntry(CommandContext& c) {
    const double start = c.fields->startSeconds();
    const double finish = c.fields->finishSeconds();
    // Written as a negation so that a NaN time is refused too, as are equal times: 12.0 to 12.0
    // never reaches the player.
    if (!(start < finish))
        return tell(c, messages::kStartNotBeforeFinish);
    c.player.playRange(start, finish);
}

void play(CommandContext& c, PlayRange range) {
    c.player.playRange(range.from, range.to);
}

constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// kMenuBar refers to these entries by name, so a renamed command must be renamed there too. The
// position in the menu comes from that table, not from the order here.
constexpr Command kCommands[] = {
    {.name = "slower",
     .caption = labels::kSlower,
     .keys = {kCtrlShift | Qt::Key_Down},
     .run = changeSpeed<-1>},
    {.name = "faster",
     .caption = labels::kFaster,
     .keys = {kCtrlShift | Qt::Key_Up},
     .run = changeSpeed<+1>},
    {.name = "normalSpeed",
     .caption = labels::kNormalSpeed,
     .keys = {Qt::ControlModifier | Qt::Key_0},
     .run = changeSpeed<0>},
    {.name = "playEntry",
     .caption = labels::kPlayEntry,
     .keys = {kCtrlShift | Qt::Key_P},
     .run = playEntry},
    {.name = "playBeforeStart",
     .caption = labels::kPlayBeforeStart,
     .keys = {kCtrlShift | Qt::Key_B},
     .run = [](CommandContext& c) { play(c, secondBeforeStart(c.fields->startSeconds())); }},
    {.name = "playAfterFinish",
     .caption = labels::kPlayAfterFinish,
     .keys = {kCtrlShift | Qt::Key_N},
     .run = [](CommandContext& c) { play(c, secondAfterFinish(c.fields->finishSeconds())); }},
};

} // namespace

// The span points into a static array, so references to its commands stay valid for the handlers
// that keep them.
std::span<const Command> playbackCommands() {
    return kCommands;
}
