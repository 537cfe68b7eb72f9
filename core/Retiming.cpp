/*
 * Works out new millisecond times for many entries at once, or one reason for refusing them all,
 * and leaves the list itself untouched. Frame rate changes, two-point synchronisation and shifts
 * each supply a function from old time to new. One shared template applies it to starts and
 * finishes alike, then hands the result to the check for lost durations and new overlaps, which
 * relies on ascending indexes. Rates are held as whole-number fractions, so a converted time is
 * rounded only once, at the end.
 */
#include "core/Retiming.h"

#include "core/Messages.h"
#include "core/TimeDigits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Wide enough for a time times a rate's two parts.
__extension__ typedef __int128 Wide;

// num / den rounded to the nearest whole number, halves to even; den > 0.
std::int64_t roundedQuotient(Wide num, Wide den) {
    Wide quotient = num / den;
    Wide remainder = num % den;
    // Division truncates towards zero, so a negative remainder is turned into a floor and a
    // remainder in [0, den). For -5 / 2 that gives -3 and 1, a tie on an odd quotient, which then
    // goes up to -2.
    if (remainder < 0) {
        remainder += den;
        --quotient;
    }
    if (2 * remainder > den || (2 * remainder == den && (quotient & 1) != 0))
        ++quotient;
    // Far outside any time, as the callers take it, rather than wrapped round into one.
    constexpr std::int64_t kFar = std::int64_t{1} << 62;
    return static_cast<std::int64_t>(std::clamp<Wide>(quotient, -kFar, kFar));
}

// The times of the entries in `range` through `map`, which takes and gives milliseconds; entries
// whose times stay as they are are left out.
template <class Map>
Retiming mapRange(const EntryList& entries, EntryRange range, Map&& map) {
    // A range reaching past either end is cut to the list; with an empty list, last becomes -1 and
    // the result is no times and no refusal.
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, entries.count() - 1);
    Retiming result;
    if (range.empty())
        return result;
    result.times.reserve(static_cast<std::size_t>(range.last - range.first + 1));
    for (int i = range.first; i <= range.last; ++i) {
        const SubtitleEntry& entry = entries.at(i);
        const std::int64_t start = millisecondsOf(entry.startSeconds);
        const std::int64_t finish = millisecondsOf(entry.finishSeconds);
        const std::int64_t newStart = map(start);
        const std::int64_t newFinish = map(finish);
        // Skipped before the limits are tested, so an entry that does not move cannot cause a
        // refusal here.
        if (newStart == start && newFinish == finish)
            continue;
        // Must come before the narrowing to 32 bits below, which is only lossless for times within
        // these limits.
        if (newStart < 0 || newFinish < 0 || newStart > kLastMillisecond ||
            newFinish > kLastMillisecond) {
            result.refusal = RetimeRefusal::OutOfRange;
            result.times.clear();
            return result;
        }
        result.times.push_back(
            {i, static_cast<std::int32_t>(newStart), static_cast<std::int32_t>(newFinish)});
    }
    // The loop above adds entries in ascending index order, as this check requires.
    result.refusal = checkNewTimes(entries, result.times);
    if (result.refusal != RetimeRefusal::None)
        result.times.clear();
    return result;
}

// Reads "123" or "123.456" (or with a comma): the value is digits / 10^decimals.
bool parseDecimal(std::string_view text, std::int64_t& digits, int& decimals) {
    digits = 0;
    // -1 means no separator seen yet; from 0 on it counts the digits after it. "23,976" ends as
    // digits 23976 and decimals 3.
    decimals = -1;
    int count = 0;
    for (const char c : text) {
        if ((c == '.' || c == ',') && decimals < 0) {
            decimals = 0;
            continue;
        }
        // Twelve digits at most keep the value well inside 64 bits. A second separator also ends
        // here, as it is no digit.
        if (c < '0' || c > '9' || ++count > 12)
            return false;
        digits = digits * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    // Refuses text without digits and a separator with nothing after it, such as "25."; ".5"
    // passes.
    if (count == 0 || decimals == 0)
        return false;
    decimals = std::max(decimals, 0);
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view refusalMessage(RetimeRefusal refusal) {
    switch (refusal) {
    case RetimeRefusal::None:
        return {};
    case RetimeRefusal::OutOfRange:
        return messages::kRetimeOutOfRange;
    case RetimeRefusal::Overlap:
        return messages::kRetimeOverlap;
    case RetimeRefusal::NoTimeLeft:
        return messages::kRetimeNoTimeLeft;
    case RetimeRefusal::SamePoint:
        return messages::kTwoPointsSameStart;
    case RetimeRefusal::Reversed:
        return messages::kTwoPointsReversed;
    }
    return {};
}

std::int64_t millisecondsOf(double seconds) {
    // Rounded, not cut off: 1.001 * 1000 comes out just below 1001 in a double, and truncation
    // would lose a millisecond.
    return std::llround(seconds * 1000);
}

std::optional<FrameRate> parseFrameRate(std::string_view text) {
    text = trimmed(text);
    FrameRate rate;
    if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
        int frameDecimals = 0;
        int perDecimals = 0;
        if (!parseDecimal(trimmed(text.substr(0, slash)), rate.frames, frameDecimals) ||
            !parseDecimal(trimmed(text.substr(slash + 1)), rate.per, perDecimals) ||
            frameDecimals != 0 || perDecimals != 0)
            return std::nullopt;
    } else {
        int decimals = 0;
        if (!parseDecimal(text, rate.frames, decimals))
            return std::nullopt;
        // Makes the denominator match the decimals: "12.5" becomes 125/10.
        for (int i = 0; i < decimals; ++i)
            rate.per *= 10;
        // The rates of the NTSC family, written to two or three decimals.
        static constexpr std::array kNtsc = {24, 30, 48, 60, 120};
        if (decimals == 2 || decimals == 3) {
            for (const int nominal : kNtsc) {
                const double exact = nominal * 1000.0 / 1001.0;
                // Compares at the precision typed: 24000/1001 is 23.97602..., so both "23.976"
                // (23976) and "23.98" (2398) match, while "24.00" (2400) does not and stays
                // 2400/100.
                if (std::llround(exact * double(rate.per)) == rate.frames)
                    return FrameRate{nominal * std::int64_t{1000}, 1001};
            }
        }
    }
    // The zero tests come first, so "25/0" is refused before perSecond() divides.
    if (rate.frames <= 0 || rate.per <= 0 || rate.perSecond() > 1000)
        return std::nullopt;
    return rate;
}

Retiming changeFrameRate(const EntryList& entries, EntryRange range, FrameRate from, FrameRate to) {
    // t * from / to, with each rate a fraction.
    const Wide num = Wide{from.frames} * to.per;
    // Has to be positive for roundedQuotient, which rates from parseFrameRate ensure. From 25 to
    // 24000/1001 the factor is 25025/24000, so 1000 ms becomes 1042.7, rounded to 1043.
    const Wide den = Wide{from.per} * to.frames;
    return mapRange(entries, range,
                    [&](std::int64_t t) { return roundedQuotient(Wide{t} * num, den); });
}

Retiming synchroniseTwoPoints(const EntryList& entries, int first, std::int64_t firstStart,
                              int second, std::int64_t secondStart) {
    std::int64_t a = millisecondsOf(entries.at(first).startSeconds);
    std::int64_t b = millisecondsOf(entries.at(second).startSeconds);
    // From the earlier point, so that the order in which the points come changes no rounding.
    if (b < a) {
        std::swap(a, b);
        std::swap(firstStart, secondStart);
    }
    // Keeps the divisor `run` above zero; it also catches the same entry given twice.
    if (a == b)
        return {RetimeRefusal::SamePoint, {}};
    const Wide run = b - a;
    const Wide rise = secondStart - firstStart;
    if (rise <= 0)
        return {RetimeRefusal::Reversed, {}};
    // The whole list moves, so entries before and after the two points follow the same line
    // extended.
    return mapRange(entries, EntryRange::all(entries), [&](std::int64_t t) {
        // With points 1000 to 2000 and 3000 to 6000, run is 2000 and rise 4000: a time of 2000
        // becomes 4000, and 500, before the first point, becomes 1000.
        return firstStart + roundedQuotient(Wide{t - a} * rise, run);
    });
}

Retiming shiftRange(const EntryList& entries, EntryRange range, std::int64_t amount) {
    // Start and finish move by the same amount, so durations stay; a shift that runs into an entry
    // outside the range is refused as an overlap.
    return mapRange(entries, range, [amount](std::int64_t t) { return t + amount; });
}

RetimeRefusal checkNewTimes(const EntryList& entries, std::span<const NewTimes> times) {
    struct Span {
        std::int64_t start, finish;
    };
    const auto old = [&](int index) {
        const SubtitleEntry& e = entries.at(index);
        return Span{millisecondsOf(e.startSeconds), millisecondsOf(e.finishSeconds)};
    };
    const auto overlaps = [](const Span& earlier, const Span& later) {
        // Strict, so an entry may start at the very millisecond its neighbour finishes.
        return later.start < earlier.finish;
    };
    // A separate pass, so that a time out of range anywhere is reported ahead of any other reason.
    for (std::size_t k = 0; k < times.size(); ++k) {
        const NewTimes& t = times[k];
        if (t.start < 0 || t.finish < 0 || t.start > kLastMillisecond ||
            t.finish > kLastMillisecond)
            return RetimeRefusal::OutOfRange;
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        const NewTimes& t = times[k];
        const Span before = old(t.index);
        const Span now{t.start, t.finish};
        // An entry that already had no duration may keep none; only losing it is refused.
        if (now.start >= now.finish && before.start < before.finish)
            return RetimeRefusal::NoTimeLeft;
        if (t.index > 0) {
            // Ascending indexes mean that the previous entry's new times, if it has any, stand
            // directly before this one.
            const bool moved = k > 0 && times[k - 1].index == t.index - 1;
            const Span previousBefore = old(t.index - 1);
            const Span previousNow =
                moved ? Span{times[k - 1].start, times[k - 1].finish} : previousBefore;
            // An overlap that was there before does not block the command, even if it grows.
            if (overlaps(previousNow, now) && !overlaps(previousBefore, before))
                return RetimeRefusal::Overlap;
        }
        // If the next entry moves too, the pair is judged on its turn, with both new times. Moving
        // 0-1000 and 1000-2000 by 500 would otherwise fail, as 1500 lies past the old start of
        // 1000.
        const bool nextMoves = k + 1 < times.size() && times[k + 1].index == t.index + 1;
        if (t.index + 1 < entries.count() && !nextMoves) {
            const Span next = old(t.index + 1);
            if (overlaps(now, next) && !overlaps(before, next))
                return RetimeRefusal::Overlap;
        }
    }
    return RetimeRefusal::None;
}
