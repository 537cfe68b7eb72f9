/*
 * Pins down the numbers that the timing rules give for shot changes, gaps, playback speeds and
 * short play ranges. Most tests walk a table of inputs and expected results, calling one function
 * per row with no state carried between rows. The two that look up shot changes share one fixed
 * list and treat an empty optional as "leave the time alone". Times are in seconds, and a frame
 * rate of 0 stands for a rate not yet known.
 */
#include "core/TimingRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// In ascending order, with gaps of 1.0 and 2.5 seconds, so that taking the wrong neighbour gives a
// different number.
const std::vector<double> kChanges = {1.0, 2.0, 4.5};

TEST(TimingRules, SnapToShotChange) {
    // At 25 frames a second two frames last 0.08 s, so a finish before 4.5 lands on 4.42. At 0.5
    // frames a second they last 4 s, and 1.0 - 4 is held at 0.0.
    const struct {
        const char* what;
        ShotSnap snap;
        double seconds;
        double framesPerSecond;
        std::optional<double> expected;
    } cases[] = {
        {"start between two changes goes back", ShotSnap::StartToPrevious, 1.7, 25, 1.0},
        {"start on a change goes to the one before", ShotSnap::StartToPrevious, 2.0, 25, 1.0},
        {"start half a millisecond past a change counts as on it", ShotSnap::StartToPrevious,
         2.0004, 25, 1.0},
        {"start before the first change stays", ShotSnap::StartToPrevious, 0.5, 25, std::nullopt},
        {"start between two changes goes on", ShotSnap::StartToNext, 1.7, 25, 2.0},
        {"start on a change goes to the next", ShotSnap::StartToNext, 2.0, 25, 4.5},
        {"start just short of a change counts as on it", ShotSnap::StartToNext, 1.9996, 25, 4.5},
        {"start after the last change stays", ShotSnap::StartToNext, 5.0, 25, std::nullopt},
        {"finish goes two frames before the next change", ShotSnap::FinishBeforeNext, 3.0, 25,
         4.42},
        {"two frames follow the video's rate", ShotSnap::FinishBeforeNext, 3.0, 24, 4.5 - 2 / 24.0},
        {"finish on a change goes before it", ShotSnap::FinishBeforeNext, 4.5, 25, 4.42},
        {"finish in the gap before a change stays before it", ShotSnap::FinishBeforeNext, 4.45, 25,
         4.42},
        {"finish never goes before the video's start", ShotSnap::FinishBeforeNext, 0.0, 0.5, 0.0},
        {"finish after the last change stays", ShotSnap::FinishBeforeNext, 4.6, 25, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> snapped =
            snapToShotChange(kChanges, c.seconds, c.snap, c.framesPerSecond);
        // Stops the test on a mismatch, because the comparison below reads both optionals and may
        // not do so when one is empty.
        ASSERT_EQ(snapped.has_value(), c.expected.has_value());
        if (snapped) {
            EXPECT_DOUBLE_EQ(*snapped, *c.expected);
        }
    }
    EXPECT_EQ(snapToShotChange({}, 3.0, ShotSnap::StartToNext, 25), std::nullopt);
}

TEST(TimingRules, NearestOtherTime) {
    // A time at 1.5 is 0.5 s from both 1.0 and 2.0, and the tie goes to 2.0.
    const struct {
        const char* what;
        double seconds;
        std::optional<double> expected;
    } cases[] = {
        {"nearer the one before", 1.3, 1.0},
        {"nearer the one after", 1.7, 2.0},
        {"half way goes to the later", 1.5, 2.0},
        {"before the first", 0.2, 1.0},
        {"after the last", 9.0, 4.5},
        {"on one stays", 2.0, std::nullopt},
        {"within half a millisecond of one stays", 4.5004, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exact comparison works here because the result is one of the listed times, not a
        // calculated one.
        EXPECT_EQ(nearestOtherTime(kChanges, c.seconds), c.expected);
    }
    EXPECT_EQ(nearestOtherTime({}, 3.0), std::nullopt);
}

TEST(TimingRules, TwoFramesAndTheNextStart) {
    EXPECT_DOUBLE_EQ(twoFrames(25), 0.08);
    // The NTSC rate 24000/1001 gives 2 * 1001 / 24000, about 0.0834 s.
    EXPECT_DOUBLE_EQ(twoFrames(24000 / 1001.0), 2002 / 24000.0);
    // Unknown until the video says.
    EXPECT_DOUBLE_EQ(twoFrames(0), 0.08);
    // Two frames at 50 a second are 0.04 s; the unknown rate below falls back to 0.08 s.
    EXPECT_DOUBLE_EQ(nextStartAfter(10.0, 50), 10.04);
    EXPECT_DOUBLE_EQ(nextStartAfter(10.0, 0), 10.08);
}

TEST(TimingRules, SpeedSteps) {
    // Direction +1 or -1 moves one step and stays put at the ends, 2.0 and 0.25; direction 0
    // returns to 1.0 from either end.
    const struct {
        double now;
        int direction;
        double expected;
    } cases[] = {
        {1.0, +1, 1.25},
        {1.25, +1, 1.5},
        {1.5, +1, 2.0},
        {2.0, +1, 2.0},
        {1.0, -1, 0.75},
        {0.5, -1, 0.25},
        {0.25, -1, 0.25},
        {2.0, 0, 1.0},
        {0.25, 0, 1.0},
        // A speed between the steps goes to the nearest step that way.
        {1.1, +1, 1.25},
        {1.1, -1, 1.0},
        {3.0, -1, 2.0},
        {0.1, +1, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " " << c.direction);
        EXPECT_DOUBLE_EQ(nextSpeed(c.now, c.direction), c.expected);
    }
}

TEST(TimingRules, SecondsAroundABoundary) {
    // The range before a start is cut at the video's beginning: 0.4 gives 0.0 to 0.4, not -0.6 to
    // 0.4.
    const struct {
        PlayRange range;
        double from;
        double to;
    } cases[] = {
        {secondBeforeStart(5.25), 4.25, 5.25},
        {secondBeforeStart(0.4), 0.0, 0.4},
        {secondAfterFinish(5.25), 5.25, 6.25},
        {secondAfterFinish(0.0), 0.0, 1.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.range.from, c.from);
        EXPECT_DOUBLE_EQ(c.range.to, c.to);
    }
}

} // namespace
