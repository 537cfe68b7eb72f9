#pragma once

#include "ui/commands/Guard.h"

#include <functional>
#include <string_view>

struct Command;
struct CommandContext;

// Runs the command through the guard, as one step that can be taken back when it names one. A
// command that is not enabled now does nothing.
void runCommand(CommandContext& context, const Command& command) noexcept;
// The same for a switch turned on or off.
void runToggle(CommandContext& context, const Command& command, bool on) noexcept;

// Runs `work` as a step called `step` through the guard, for work that comes with arguments (a
// drag on the timeline).
void runStep(CommandContext& context, std::string_view step,
             const std::function<void()>& work) noexcept;
