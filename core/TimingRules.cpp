/*
 * Computes new times and playback speeds from plain numbers, keeping no state between calls. The
 * searches in the time lists are binary, so those lists must ascend. An empty result means there
 * is nothing to move to.
 */
#include "core/TimingRules.h"

#include <algorithm>
#include <array>
#include <iterator>

double twoFrames(double framesPerSecond) {
    return 2 / (framesPerSecond > 0 ? framesPerSecond : 25);
}

double nextStartAfter(double finish, double framesPerSecond) {
    return finish + twoFrames(framesPerSecond);
}

std::optional<double> snapToShotChange(std::span<const double> shotChanges, double seconds,
                                       ShotSnap snap, double framesPerSecond) {
    constexpr double slack = 0.0005;
    switch (snap) {
    case ShotSnap::StartToPrevious: {
        // Searching from just below the time skips a change the start is already on: with changes
        // at 4 and 10, a start at 10 goes to 4.
        const auto after =
            std::lower_bound(shotChanges.begin(), shotChanges.end(), seconds - slack);
        if (after == shotChanges.begin())
            return std::nullopt;
        return *std::prev(after);
    }
    case ShotSnap::StartToNext: {
        const auto next = std::upper_bound(shotChanges.begin(), shotChanges.end(), seconds + slack);
        if (next == shotChanges.end())
            return std::nullopt;
        return *next;
    }
    case ShotSnap::FinishBeforeNext: {
        const auto next = std::lower_bound(shotChanges.begin(), shotChanges.end(), seconds - slack);
        if (next == shotChanges.end())
            return std::nullopt;
        // With a change at 10 s and 25 frames a second, finishes at 9.95 and 10 both go to 9.92.
        // The floor stops a change within the first two frames from giving a negative time.
        return std::max(0.0, *next - twoFrames(framesPerSecond));
    }
    }
    return std::nullopt;
}

std::optional<double> nearestOtherTime(std::span<const double> times, double seconds) {
    constexpr double slack = 0.0005;
    const auto next = std::lower_bound(times.begin(), times.end(), seconds - slack);
    if (next != times.end() && *next <= seconds + slack)
        return std::nullopt;
    const std::optional<double> after = next != times.end() ? std::optional(*next) : std::nullopt;
    const std::optional<double> before =
        next != times.begin() ? std::optional(*std::prev(next)) : std::nullopt;
    // With no earlier time this returns the later one, itself empty when the list is.
    if (!before || (after && *after - seconds <= seconds - *before))
        return after;
    return before;
}

double nextSpeed(double now, int direction) {
    static constexpr std::array kSpeeds = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
    if (direction > 0) {
        // The tolerance keeps rounding error from yielding the current step again; a speed between
        // steps goes to its neighbour, 1.1 up to 1.25.
        const auto faster = std::find_if(kSpeeds.begin(), kSpeeds.end(),
                                         [now](double step) { return step > now + 1e-9; });
        return faster != kSpeeds.end() ? *faster : kSpeeds.back();
    }
    if (direction < 0) {
        const auto slower = std::find_if(kSpeeds.rbegin(), kSpeeds.rend(),
                                         [now](double step) { return step < now - 1e-9; });
        return slower != kSpeeds.rend() ? *slower : kSpeeds.front();
    }
    return 1;
}

PlayRange secondBeforeStart(double start) {
    return {std::max(0.0, start - 1), start};
}

PlayRange secondAfterFinish(double finish) {
    return {finish, finish + 1};
}
