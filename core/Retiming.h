#pragma once

#include "core/EntryList.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Commands that give many entries new times at once: each works out every new time first and
// either refuses as a whole or hands the document the new times to take in one step.

// An entry's new times in whole milliseconds, to be written in normal form.
struct NewTimes {
    int index = 0;
    std::int32_t start = 0;
    std::int32_t finish = 0;

    friend bool operator==(const NewTimes&, const NewTimes&) = default;
};

// Why new times were refused; nothing changes then.
enum class RetimeRefusal {
    None,
    // A time would fall before 00:00:00:000 or after 99:59:59:999.
    OutOfRange,
    // An entry would overlap a neighbour it did not overlap.
    Overlap,
    // An entry would end no later than it starts.
    NoTimeLeft,
    // The two points of a line start at the same time, so they give no line.
    SamePoint,
    // The new times of two points would come in the other order.
    Reversed,
};

// What the user is told of a refusal, in the window and by the round-trip tool alike; empty for
// None.
std::string_view refusalMessage(RetimeRefusal refusal);

struct Retiming {
    RetimeRefusal refusal = RetimeRefusal::None;
    // In ascending order of index; empty when refused.
    std::vector<NewTimes> times;
};

// A time of an entry in whole milliseconds, as its seconds read.
std::int64_t millisecondsOf(double seconds);

// `frames` frames every `per` seconds: 24000/1001 for the rate called 23.976.
struct FrameRate {
    std::int64_t frames = 0;
    std::int64_t per = 1;

    double perSecond() const { return double(frames) / double(per); }
    friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// A rate as people write it: "25", "23.976" or "23,976" (read as the 1000/1001 rate it stands
// for, as are 29.97, 47.952, 59.94 and 119.88), "12.5", or a fraction "30000/1001". Nothing for
// anything else, or a rate of 0 or above 1000.
std::optional<FrameRate> parseFrameRate(std::string_view text);

// Every time of the entries in `range` taken from a video of rate `from` to one of rate `to`: the
// time of frame n at `from` becomes the time of frame n at `to`. Rounded to the millisecond, halves
// to even.
Retiming changeFrameRate(const EntryList& entries, EntryRange range, FrameRate from, FrameRate to);

// Every entry moved along the straight line through two points: the entry at `first` starting at
// `firstStart` and the one at `second` starting at `secondStart` (milliseconds). Raises
// ListIndexError when either entry does not exist.
Retiming synchroniseTwoPoints(const EntryList& entries, int first, std::int64_t firstStart,
                              int second, std::int64_t secondStart);

// The entries in `range` moved by `amount` milliseconds, later when positive.
Retiming shiftRange(const EntryList& entries, EntryRange range, std::int64_t amount);

// Why `times` cannot be given to the entries, None when they can: a time outside the range the
// time text shows, an entry that would end no later than it starts, or overlap a neighbour (its
// new times, or its old ones if it keeps them) that it does not overlap now. `times` ascend by
// index.
RetimeRefusal checkNewTimes(const EntryList& entries, std::span<const NewTimes> times);
