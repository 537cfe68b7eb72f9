#pragma once

class TimingCheckWindow;
struct CommandContext;

// The timing check window, made the first time it is asked for and hidden until shown.
TimingCheckWindow& timingCheckWindow(CommandContext& context);
