// The windows beside the main one and what they show: the timeline with its switches, the timing
// check.
#include "ui/commands/ViewCommands.h"
#include "ui/Labels.h"
#include "ui/TimelineView.h"
#include "ui/TimelineWindow.h"
#include "ui/TimingCheckWindow.h"
#include "ui/VideoFacts.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/CommandRunner.h"
#include "ui/commands/RowCommands.h"

// The window is kept in c.timingCheck, so later calls return the same one with its connections in
// place; making them outside the first-use branch would repeat them on each call.
TimingCheckWindow& timingCheckWindow(CommandContext& c) {
    if (!c.timingCheck) {
        c.timingCheck = new TimingCheckWindow(c.document, c.mainWindow);
        c.timingCheck->setObjectName(QStringLiteral("timingCheckWindow"));
        // The signal reports only later changes, so the present frame rate has to be handed over
        // once here.
        c.timingCheck->setFrameRate(c.video->frameRate());
        QObject::connect(c.video, &VideoFacts::frameRateChanged, c.timingCheck,
                         &TimingCheckWindow::setFrameRate);
        // The handler keeps a reference to c, so c must outlive the connection, which ends with
        // the main window or the timing check.
        QObject::connect(c.timingCheck, &TimingCheckWindow::entryChosen, c.mainWindow,
                         [&c](int index) { runGuarded(c.dialogs, [&] { goToEntry(c, index); }); });
    }
    return *c.timingCheck;
}

namespace {

void showTimingCheck(CommandContext& c) {
    timingCheckWindow(c).showAndRaise();
}

// Hiding only changes the view; the sonogram is requested from the video only when it is to be
// shown.
void showSonogram(CommandContext& c, bool shown) {
    c.timeline->view()->setSonogramShown(shown);
    if (shown)
        c.video->requestSonogram();
}

// A command has either a run or a toggle, and a toggle is given the new state; help has neither,
// so code that starts commands must allow for both being unset.
constexpr Command kCommands[] = {
    // On the menu bar itself, with nothing behind it.
    {.name = "help", .caption = "Help"},
    {.name = "timeline",
     .caption = labels::kTimeline,
     .keys = {Qt::ControlModifier | Qt::Key_T},
     .run = [](CommandContext& c) { c.timeline->showAndRaise(); }},
    {.name = "timingCheck", .caption = labels::kTimingCheck, .run = showTimingCheck},
    // In the timeline window.
    {.name = "follow",
     .caption = labels::kKeepCentred,
     .keys = {Qt::Key_F},
     .toggle = [](CommandContext& c, bool on) { c.timeline->setFollowing(on); }},
    {.name = "sonogram", .caption = labels::kSonogram, .keys = {Qt::Key_S}, .toggle = showSonogram},
    {.name = "sceneCuts",
     .caption = labels::kFindSceneCuts,
     .run =
         [](CommandContext& c) {
             // The check comes first so that a video it refuses, by throwing, gets no request for
             // scene cuts.
             c.video->checkAnalysable();
             c.video->requestSceneCuts();
         }},
};

} // namespace

std::span<const Command> viewCommands() {
    return kCommands;
}
