#pragma once

#include "core/EntryList.h"
#include "core/TextCharset.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// What an entry is held to so that it can be read in time; the defaults are the common ones.
struct TimingLimits {
    double maxCharactersPerSecond = 17;
    // Seconds.
    double minDuration = 5.0 / 6;
    double maxDuration = 7;
    // Frames of the video between an entry's finish and the next one's start.
    int minGapFrames = 2;
    // Characters of either line.
    int maxLineLength = 42;

    friend bool operator==(const TimingLimits&, const TimingLimits&) = default;
};

enum class TimingProblem : std::uint8_t {
    TooFast = 1,
    TooShort = 2,
    TooLong = 4,
    SmallGap = 8,
    LongLine = 16,
};

// An entry that breaks at least one limit, with the figures that break them.
struct TimingFinding {
    int index = 0;
    std::uint8_t problems = 0;
    double start = 0;
    double duration = 0;
    double charactersPerSecond = 0;
    // To the next entry's start.
    double gap = 0;
    int longestLine = 0;

    bool has(TimingProblem problem) const {
        return (problems & static_cast<std::uint8_t>(problem)) != 0;
    }
    friend bool operator==(const TimingFinding&, const TimingFinding&) = default;
};

// Counts the grapheme clusters of UTF-8 text: the characters a reader sees.
using ClusterCounter = std::function<std::size_t(std::string_view utf8)>;

// The characters of a line of the list as a reader sees them. A line whose characters each stand
// alone (Latin, Greek and Cyrillic letters without combining marks, punctuation, CJK) is counted
// here; any other goes to `countClusters` as UTF-8.
std::size_t readingLength(std::string_view bytes, const TextCharset& charset,
                          const ClusterCounter& countClusters);

// How long a text of `characters` characters needs to be shown to be read at the limits' speed:
// never shorter than their shortest time nor longer than their longest.
double readingTime(std::size_t characters, const TimingLimits& limits = {});

// Holds a list's entries to the limits. It keeps what it counted of each entry, so that after a
// change only the entries that changed are counted again: the caller tells it of each change as
// a DocumentListener hears of it.
class TimingCheck {
public:
    explicit TimingCheck(ClusterCounter countClusters);

    void entriesInserted(int first, int last);
    void entriesChanged(int first, int last);
    void entriesRemoved(int first, int last);
    // Everything is counted again at the next run, e.g. once the list was replaced.
    void forget();

    // Counts what is not counted yet and returns the entries that break a limit, in list order.
    // `frameRate` is the video's frames a second; 0 while unknown, which counts 25.
    std::vector<TimingFinding> run(const EntryList& entries, const TextCharset& charset,
                                   const TimingLimits& limits, double frameRate);

private:
    struct Lengths {
        std::uint32_t first;
        std::uint32_t second;
    };
    static constexpr Lengths kUncounted = {UINT32_MAX, UINT32_MAX};

    ClusterCounter m_countClusters;
    std::vector<Lengths> m_lengths;
};
