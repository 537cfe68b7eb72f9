#pragma once

#include <optional>
#include <span>

// Rules of timing that the commands share, each a plain function of times in seconds.

// Two frames at `framesPerSecond`, or at 25 a second while the rate is unknown (0): the gap
// subtitlers keep between one entry and the next.
double twoFrames(double framesPerSecond);

// The start of the entry that follows one finishing at `finish`: two frames later.
double nextStartAfter(double finish, double framesPerSecond);

enum class ShotSnap {
    // The start to the shot change before it, or after it.
    StartToPrevious,
    StartToNext,
    // The finish to two frames before the first shot change not before it: a finish on a change
    // or in the gap before it goes back before it.
    FinishBeforeNext,
};

// Where a time moves for `snap` among `shotChanges`, which ascend; nothing when no change lies
// that way. A time within half a millisecond (the rounding of a time text) of a change is on it.
std::optional<double> snapToShotChange(std::span<const double> shotChanges, double seconds,
                                       ShotSnap snap, double framesPerSecond);

// The nearest of `times` (ascending) to `seconds`, before or after it, the later one on a tie;
// nothing when there is none, or when the time is on one of them already (within half a
// millisecond, as above): where a finish snaps to the nearest end of speech.
std::optional<double> nearestOtherTime(std::span<const double> times, double seconds);

// The playback speed one step slower (-1), one step faster (+1), or the normal one (0). The
// steps run from a quarter to twice the normal speed; past an end the end stays.
double nextSpeed(double now, int direction);

struct PlayRange {
    double from;
    double to;
};

// The second before a start (not before the video's start) and the second after a finish: what
// is heard just outside the entry.
PlayRange secondBeforeStart(double start);
PlayRange secondAfterFinish(double finish);
