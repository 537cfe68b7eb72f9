#pragma once

#include "core/EntryList.h"
#include "core/Retiming.h"
#include "core/SpeechFrames.h"
#include "core/TextCharset.h"
#include "core/TimingCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The routine mending of a list's timing: each rule moves starts and finishes within the free
// time around an entry, so that no text, no number of entries and no time order changes, and no
// entry comes to overlap another or to end before it starts. An entry that breaks no limit and
// meets no rule that is on is left exactly as it is.

// The rules, in the order they are applied: a later one works on what the earlier ones left.
enum class FixRule : std::uint8_t {
    // Starts and finishes onto the start and end of speech nearby.
    Speech,
    // Time added before each start and after each finish.
    LeadIn,
    LeadOut,
    // Starts onto a shot change nearby, finishes to two frames before one.
    ShotChanges,
    // The gap to the next entry widened to the smallest gap.
    MinGap,
    // Entries shown too short for their text, or for the shortest time, lengthened into the free
    // time after them; entries shown too long shortened.
    Lengthen,
    Shorten,
    // A short gap to the next entry closed down to the smallest gap.
    Chain,
};
inline constexpr std::size_t kFixRules = 8;

constexpr std::uint16_t ruleBit(FixRule rule) {
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(rule));
}

// Why an entry's times changed; an entry may have several reasons.
enum class FixReason : std::uint16_t {
    SpeechStart = 1 << 0,
    SpeechFinish = 1 << 1,
    LeadIn = 1 << 2,
    LeadOut = 1 << 3,
    ShotStart = 1 << 4,
    ShotFinish = 1 << 5,
    TooShort = 1 << 6,
    TooFast = 1 << 7,
    TooLong = 1 << 8,
    Chained = 1 << 9,
    MinGap = 1 << 10,
};
inline constexpr std::size_t kFixReasons = 11;

// Which rule gives a reason.
FixRule ruleOf(FixReason reason);

struct TimingFixSettings {
    // The timing check's limits: reading speed, shortest and longest time, smallest gap.
    TimingLimits limits;
    // The rules that are on, as ruleBit()s. Speech, lead-in, lead-out, shot changes and chaining
    // move entries that break no limit, so they are off until the user turns them on.
    std::uint16_t rules =
        ruleBit(FixRule::Lengthen) | ruleBit(FixRule::Shorten) | ruleBit(FixRule::MinGap);
    int leadInMs = 100;
    int leadOutMs = 200;
    // Gaps shorter than this are closed.
    int chainBelowMs = 500;
    // Starts and finishes this many frames or fewer from a shot change move onto it.
    int shotFrames = 5;
    // Starts and finishes this many milliseconds or fewer from speech's start or end move onto it.
    int speechMs = 200;

    bool has(FixRule rule) const { return (rules & ruleBit(rule)) != 0; }
    friend bool operator==(const TimingFixSettings&, const TimingFixSettings&) = default;
};

// What the rules work on besides the settings.
struct TimingFixInput {
    const EntryList& entries;
    // The entries that may change; the others only hold their neighbours back.
    EntryRange range;
    // Per entry of the list, the characters of both its lines as a reader sees them.
    std::span<const std::uint32_t> characters;
    // Frames a second; 0 while unknown, which counts 25.
    double frameRate = 0;
    // Seconds, ascending.
    std::span<const double> shotChanges = {};
    // Ascending and apart; empty while speech is not known.
    std::span<const SpeechSpan> speech = {};
};

struct TimingFixChange {
    NewTimes times;
    std::int32_t oldStart = 0;
    std::int32_t oldFinish = 0;
    // FixReason bits.
    std::uint16_t reasons = 0;

    bool has(FixReason reason) const { return (reasons & static_cast<std::uint16_t>(reason)) != 0; }
};

struct TimingFixPlan {
    // In ascending order of index: only entries whose times change.
    std::vector<TimingFixChange> changes;
    // Per FixRule, the entries it changed.
    std::array<int, kFixRules> changedBy{};

    std::vector<NewTimes> newTimes() const;
};

// The characters of both lines of each entry, as the timing check counts them.
std::vector<std::uint32_t> readingLengths(const EntryList& entries, const TextCharset& charset,
                                          const ClusterCounter& countClusters);

// What the rules that are on would change.
TimingFixPlan planTimingFix(const TimingFixInput& input, const TimingFixSettings& settings);
