#include "core/TimingFix.h"

#include "core/TimeDigits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// As the timing check allows: a span between two time texts may read a millisecond off what the
// frames it was taken from make.
constexpr double kRoundingMs = 1;

std::int64_t ceilMs(double ms) {
    return static_cast<std::int64_t>(std::ceil(ms - 1e-9));
}

std::int64_t floorMs(double ms) {
    return static_cast<std::int64_t>(std::floor(ms + 1e-9));
}

// The value of `sorted` nearest to `x`, if it lies `within` or closer.
std::optional<std::int64_t> nearest(const std::vector<std::int64_t>& sorted, std::int64_t x,
                                    double within) {
    const auto after = std::lower_bound(sorted.begin(), sorted.end(), x);
    std::optional<std::int64_t> best;
    if (after != sorted.end())
        best = *after;
    if (after != sorted.begin() && (!best || x - *std::prev(after) <= *best - x))
        best = *std::prev(after);
    if (best && double(std::llabs(*best - x)) <= within)
        return best;
    return std::nullopt;
}

// The entries in the range and one on either side, which hold them back, as whole milliseconds.
// A rule moves a time only within the free time around it: a start no earlier than the smallest
// gap after the previous finish, a finish no later than the smallest gap before the next start,
// and the start before the finish.
class Fixer {
public:
    Fixer(const TimingFixInput& input, const TimingFixSettings& settings)
        : m_in(input), m_set(settings), m_limits(settings.limits) {
        const int n = input.entries.count();
        m_range = {std::max(input.range.first, 0), std::min(input.range.last, n - 1)};
        m_count = n;
        m_low = std::max(m_range.first - 1, 0);
        const int high = std::min(m_range.last + 1, n - 1);
        const auto size = static_cast<std::size_t>(std::max(high - m_low + 1, 0));
        m_start.resize(size);
        m_finish.resize(size);
        m_reasons.assign(size, 0);
        for (int i = m_low; i <= high; ++i) {
            const SubtitleEntry& entry = input.entries.at(i);
            start(i) = millisecondsOf(entry.startSeconds);
            finish(i) = millisecondsOf(entry.finishSeconds);
        }
        m_frameMs = 1000 / (input.frameRate > 0 ? input.frameRate : 25);
        m_gapExact = m_limits.minGapFrames * m_frameMs;
        m_gap = std::max<std::int64_t>(std::llround(m_gapExact), 0);
    }

    TimingFixPlan run() {
        if (m_range.empty())
            return {};
        if (m_set.has(FixRule::Speech) && !m_in.speech.empty())
            snapToSpeech();
        if (m_set.has(FixRule::LeadIn) || m_set.has(FixRule::LeadOut))
            leadInAndOut();
        if (m_set.has(FixRule::ShotChanges) && !m_in.shotChanges.empty())
            snapToShotChanges();
        // No rule after this one makes a gap smaller than the smallest.
        if (m_set.has(FixRule::MinGap))
            keepGaps();
        if (m_set.has(FixRule::Lengthen) || m_set.has(FixRule::Shorten))
            keepDurations();
        if (m_set.has(FixRule::Chain))
            chain();
        return plan();
    }

private:
    std::int64_t& start(int i) { return m_start[static_cast<std::size_t>(i - m_low)]; }
    std::int64_t& finish(int i) { return m_finish[static_cast<std::size_t>(i - m_low)]; }
    std::uint16_t& reasons(int i) { return m_reasons[static_cast<std::size_t>(i - m_low)]; }
    bool last(int i) const { return i + 1 >= m_count; }

    // An entry the rules may change: in the range, and with times a time text can show, the
    // start before the finish.
    bool movable(int i) {
        return m_range.contains(i) && start(i) >= 0 && start(i) < finish(i) &&
               finish(i) <= kLastMillisecond;
    }
    std::int64_t lowestStart(int i) {
        return i == 0 ? 0 : std::max(start(i - 1) + 1, finish(i - 1) + m_gap);
    }
    std::int64_t highestStart(int i) {
        return last(i) ? finish(i) - 1 : std::min(finish(i), start(i + 1)) - 1;
    }
    std::int64_t highestFinish(int i) {
        return last(i) ? kLastMillisecond : std::min(start(i + 1) - m_gap, kLastMillisecond);
    }

    // Each moves the time exactly there when the free time allows it, and says whether it moved.
    bool moveStart(int i, std::int64_t to, FixReason why) {
        if (to == start(i) || to < lowestStart(i) || to > highestStart(i))
            return false;
        start(i) = to;
        reasons(i) |= static_cast<std::uint16_t>(why);
        return true;
    }
    bool moveFinish(int i, std::int64_t to, std::uint16_t why) {
        if (to == finish(i) || to <= start(i) || to > highestFinish(i))
            return false;
        finish(i) = to;
        reasons(i) |= why;
        return true;
    }
    bool moveFinish(int i, std::int64_t to, FixReason why) {
        return moveFinish(i, to, static_cast<std::uint16_t>(why));
    }

    void snapToSpeech() {
        std::vector<std::int64_t> onsets;
        std::vector<std::int64_t> ends;
        for (const SpeechSpan& span : m_in.speech) {
            onsets.push_back(span.start);
            ends.push_back(span.finish);
        }
        for (int i = m_range.first; i <= m_range.last; ++i) {
            if (!movable(i))
                continue;
            if (const auto onset = nearest(onsets, start(i), m_set.speechMs))
                moveStart(i, *onset, FixReason::SpeechStart);
            if (const auto end = nearest(ends, finish(i), m_set.speechMs))
                moveFinish(i, *end, FixReason::SpeechFinish);
        }
    }

    // Each gap is shared: where the lead-out of the entry before it and the lead-in of the one
    // after it do not both fit beside the smallest gap, each gets its part of what is free.
    void leadInAndOut() {
        const std::int64_t leadIn = m_set.has(FixRule::LeadIn) ? std::max(m_set.leadInMs, 0) : 0;
        const std::int64_t leadOut = m_set.has(FixRule::LeadOut) ? std::max(m_set.leadOutMs, 0) : 0;
        if (m_range.first == 0 && movable(0) && leadIn > 0)
            moveStart(0, std::max<std::int64_t>(start(0) - leadIn, 0), FixReason::LeadIn);
        const int high = std::min(m_range.last + 1, m_count - 1);
        for (int i = m_low; i < high; ++i) {
            const std::int64_t out = movable(i) ? leadOut : 0;
            const std::int64_t in = movable(i + 1) ? leadIn : 0;
            const std::int64_t free = start(i + 1) - finish(i) - m_gap;
            if (out + in == 0 || free <= 0)
                continue;
            const std::int64_t outPart = out + in <= free ? out : free * out / (out + in);
            const std::int64_t inPart = out + in <= free ? in : (in > 0 ? free - outPart : 0);
            if (outPart > 0)
                moveFinish(i, finish(i) + outPart, FixReason::LeadOut);
            if (inPart > 0)
                moveStart(i + 1, start(i + 1) - inPart, FixReason::LeadIn);
        }
        if (const int end = m_count - 1; m_range.contains(end) && movable(end) && leadOut > 0)
            moveFinish(end, std::min(finish(end) + leadOut, kLastMillisecond), FixReason::LeadOut);
    }

    void snapToShotChanges() {
        std::vector<std::int64_t> changes;
        changes.reserve(m_in.shotChanges.size());
        for (const double seconds : m_in.shotChanges)
            changes.push_back(millisecondsOf(seconds));
        std::sort(changes.begin(), changes.end());
        const double within = m_set.shotFrames * m_frameMs;
        const std::int64_t twoFrames = std::llround(2 * m_frameMs);
        for (int i = m_range.first; i <= m_range.last; ++i) {
            if (!movable(i))
                continue;
            if (const auto change = nearest(changes, start(i), within))
                moveStart(i, *change, FixReason::ShotStart);
            if (const auto change = nearest(changes, finish(i), within))
                moveFinish(i, *change - twoFrames, FixReason::ShotFinish);
        }
    }

    // The timing check's own tests decide what is too short, too fast or too long, so that an
    // entry it passes stays as it is.
    void keepDurations() {
        const double minMs = m_limits.minDuration * 1000;
        const double maxMs = m_limits.maxDuration * 1000;
        const double cps = m_limits.maxCharactersPerSecond;
        for (int i = m_range.first; i <= m_range.last; ++i) {
            if (!movable(i))
                continue;
            const std::int64_t duration = finish(i) - start(i);
            const std::size_t index = static_cast<std::size_t>(i);
            const double characters =
                index < m_in.characters.size() ? double(m_in.characters[index]) : 0;
            const bool tooFast = characters > 0 && characters * 1000 > cps * double(duration);
            const bool tooShort = double(duration) < minMs - kRoundingMs;
            const bool tooLong = double(duration) > maxMs + kRoundingMs;
            // The least time the text needs to be read at the limit's speed.
            std::int64_t reading = 0;
            if (characters > 0 && cps > 0) {
                reading = ceilMs(characters * 1000 / cps);
                while (characters * 1000 > cps * double(reading))
                    ++reading;
            }
            if (m_set.has(FixRule::Lengthen) && (tooFast || tooShort)) {
                std::int64_t needed = std::max(ceilMs(minMs), reading);
                if (m_set.has(FixRule::Shorten))
                    needed = std::min(needed, floorMs(maxMs));
                const std::uint16_t why =
                    (tooShort ? static_cast<std::uint16_t>(FixReason::TooShort) : 0) |
                    (tooFast ? static_cast<std::uint16_t>(FixReason::TooFast) : 0);
                // Into the free time after it, as far as there is any.
                const std::int64_t to = std::min(start(i) + needed, highestFinish(i));
                if (to > finish(i))
                    moveFinish(i, to, why);
            } else if (m_set.has(FixRule::Shorten) && tooLong) {
                // Never so short that the text cannot be read in time.
                const std::int64_t kept = std::max(floorMs(maxMs), reading);
                if (kept < duration)
                    moveFinish(i, start(i) + kept, FixReason::TooLong);
            }
        }
    }

    void chain() {
        const double maxMs = m_limits.maxDuration * 1000;
        for (int i = m_range.first; i <= m_range.last; ++i) {
            if (!movable(i) || last(i))
                continue;
            const std::int64_t gap = start(i + 1) - finish(i);
            if (gap <= m_gap || gap >= m_set.chainBelowMs)
                continue;
            const std::int64_t to = start(i + 1) - m_gap;
            if (m_set.has(FixRule::Shorten) && double(to - start(i)) > maxMs + kRoundingMs)
                continue;
            moveFinish(i, to, FixReason::Chained);
        }
    }

    // A gap smaller than the limit, as the timing check measures it, is widened by the finish
    // before it, or where that cannot move, by the start after it.
    void keepGaps() {
        const int high = std::min(m_range.last + 1, m_count - 1);
        for (int i = m_low; i < high; ++i) {
            if (!movable(i) && !movable(i + 1))
                continue;
            if (double(start(i + 1) - finish(i)) >= m_gapExact - kRoundingMs)
                continue;
            if (movable(i) && moveFinish(i, start(i + 1) - m_gap, FixReason::MinGap))
                continue;
            if (movable(i + 1))
                delayStart(i + 1, finish(i) + m_gap);
        }
    }

    // An entry too short to give up the time moves later as a whole, as far as the free time
    // after it allows, for the rules after this one to lengthen.
    void delayStart(int i, std::int64_t to) {
        if (to < lowestStart(i))
            return;
        if (to >= finish(i)) {
            const std::int64_t end = std::min(to + finish(i) - start(i), highestFinish(i));
            if (end <= to)
                return;
            finish(i) = end;
        }
        moveStart(i, to, FixReason::MinGap);
    }

    TimingFixPlan plan() {
        TimingFixPlan plan;
        for (int i = m_range.first; i <= m_range.last; ++i) {
            const SubtitleEntry& entry = m_in.entries.at(i);
            const std::int64_t oldStart = millisecondsOf(entry.startSeconds);
            const std::int64_t oldFinish = millisecondsOf(entry.finishSeconds);
            if (start(i) == oldStart && finish(i) == oldFinish)
                continue;
            TimingFixChange change;
            change.times = {i, static_cast<std::int32_t>(start(i)),
                            static_cast<std::int32_t>(finish(i))};
            change.oldStart = static_cast<std::int32_t>(oldStart);
            change.oldFinish = static_cast<std::int32_t>(oldFinish);
            change.reasons = reasons(i);
            std::uint16_t rules = 0;
            for (std::size_t bit = 0; bit < kFixReasons; ++bit) {
                const auto reason = static_cast<FixReason>(1u << bit);
                if (change.has(reason))
                    rules |= ruleBit(ruleOf(reason));
            }
            for (std::size_t rule = 0; rule < kFixRules; ++rule)
                plan.changedBy[rule] += (rules >> rule) & 1;
            plan.changes.push_back(change);
        }
        return plan;
    }

    const TimingFixInput& m_in;
    const TimingFixSettings& m_set;
    const TimingLimits& m_limits;
    EntryRange m_range;
    int m_count = 0;
    // The index of the first entry kept here.
    int m_low = 0;
    std::vector<std::int64_t> m_start;
    std::vector<std::int64_t> m_finish;
    std::vector<std::uint16_t> m_reasons;
    double m_frameMs = 40;
    double m_gapExact = 80;
    // The smallest gap in whole milliseconds.
    std::int64_t m_gap = 80;
};

} // namespace

FixRule ruleOf(FixReason reason) {
    switch (reason) {
    case FixReason::SpeechStart:
    case FixReason::SpeechFinish:
        return FixRule::Speech;
    case FixReason::LeadIn:
        return FixRule::LeadIn;
    case FixReason::LeadOut:
        return FixRule::LeadOut;
    case FixReason::ShotStart:
    case FixReason::ShotFinish:
        return FixRule::ShotChanges;
    case FixReason::TooShort:
    case FixReason::TooFast:
        return FixRule::Lengthen;
    case FixReason::TooLong:
        return FixRule::Shorten;
    case FixReason::Chained:
        return FixRule::Chain;
    case FixReason::MinGap:
        return FixRule::MinGap;
    }
    return FixRule::MinGap;
}

std::vector<NewTimes> TimingFixPlan::newTimes() const {
    std::vector<NewTimes> times;
    times.reserve(changes.size());
    for (const TimingFixChange& change : changes)
        times.push_back(change.times);
    return times;
}

std::vector<std::uint32_t> readingLengths(const EntryList& entries, const TextCharset& charset,
                                          const ClusterCounter& countClusters) {
    std::vector<std::uint32_t> lengths;
    lengths.reserve(static_cast<std::size_t>(entries.count()));
    constexpr std::size_t kMost = std::numeric_limits<std::uint32_t>::max() / 2;
    for (const SubtitleEntry& entry : entries) {
        const std::size_t first = readingLength(entry.firstLine.view(), charset, countClusters);
        const std::size_t second = readingLength(entry.secondLine.view(), charset, countClusters);
        lengths.push_back(
            static_cast<std::uint32_t>(std::min(first, kMost) + std::min(second, kMost)));
    }
    return lengths;
}

TimingFixPlan planTimingFix(const TimingFixInput& input, const TimingFixSettings& settings) {
    return Fixer(input, settings).run();
}
