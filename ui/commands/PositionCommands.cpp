// The player's position: taking it into the time fields, moving it by steps or to a typed time,
// and the player's own operations.
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/EntryFields.h"
#include "ui/Messages.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

#include <cmath>
#include <optional>

namespace {

void gotoPosition(CommandContext& c) {
    const double position = c.player.currentPosition();
    const QLocale locale = userLocale();
    const std::optional<QString> answer =
        c.dialogs.input(text(messages::kPositionCaption), text(messages::kPositionPrompt),
                        locale.toString(position, 'g', 15));
    // Cancel leaves the video where it is now, not where it was when the box opened.
    if (!answer || answer->isEmpty())
        return;
    bool ok = false;
    const double target = locale.toDouble(answer->trimmed(), &ok);
    if (ok && std::isfinite(target)) {
        try {
            c.player.setCurrentPosition(target);
            return;
        } catch (const PlayerError&) {
            // told below, like a text that is not a number
        }
    }
    tell(c, messages::kPositionRefused);
}

template <int Seconds>
void step(CommandContext& c) {
    c.player.setCurrentPosition(c.player.currentPosition() + Seconds);
}

constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

constexpr Command kCommands[] = {
    {.name = "startTime",
     .caption = "Start Time",
     .keys = {Qt::Key_F5},
     .run = [](CommandContext& c) { c.fields->showStart(c.player.currentPosition()); }},
    {.name = "finishTime",
     .caption = "Finish Time",
     .keys = {Qt::Key_F6},
     .run = [](CommandContext& c) { c.fields->showFinish(c.player.currentPosition()); }},
    {.name = "gotoPosition",
     .caption = "Goto Position",
     .keys = {Qt::ControlModifier | Qt::Key_G},
     .run = gotoPosition},
    {.name = "back1Min", .caption = "- 1 min", .keys = {kAlt | Qt::Key_Down}, .run = step<-60>},
    {.name = "back10Sec",
     .caption = "-10 sec",
     .keys = {kAlt | Qt::ShiftModifier | Qt::Key_Left},
     .run = step<-10>},
    {.name = "back1Sec", .caption = "-1 sec", .keys = {kAlt | Qt::Key_Left}, .run = step<-1>},
    {.name = "forward1Sec", .caption = "+1 sec", .keys = {kAlt | Qt::Key_Right}, .run = step<1>},
    {.name = "forward10Sec",
     .caption = "+10 sec",
     .keys = {kAlt | Qt::ShiftModifier | Qt::Key_Right},
     .run = step<10>},
    {.name = "forward1Min", .caption = "+1 min", .keys = {kAlt | Qt::Key_Up}, .run = step<60>},
    // The player's own operations, which have no button in the window.
    {.name = "playPause",
     .keys = {Qt::ControlModifier | Qt::Key_Space},
     .run = [](CommandContext& c) { c.player.playPause(); }},
    {.name = "frameBackStep",
     .keys = {kAlt | Qt::Key_Comma},
     .run = [](CommandContext& c) { c.player.frameBackStep(); }},
    {.name = "frameStep",
     .keys = {kAlt | Qt::Key_Period},
     .run = [](CommandContext& c) { c.player.frameStep(); }},
};

} // namespace

std::span<const Command> positionCommands() {
    return kCommands;
}
