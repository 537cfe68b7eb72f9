/*
 * Shifts a list's entries by a typed amount, or turns that amount into signed milliseconds. Amount
 * and entry times both become whole milliseconds within one day, so that a shift is a plain
 * addition or subtraction with a range check. The shift makes two passes: the first parses, checks
 * and stores each result aside, the second writes them, so an error raised in the first leaves the
 * list untouched.
 */
#include "core/TimeShift.h"

#include "core/Errors.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kDay = 86'400'000;

// A time of day in whole milliseconds. Fields are taken as unsigned 16-bit values, so -1 fails
// as 65535 would.
std::int64_t encodeTime(std::int32_t h, std::int32_t m, std::int32_t s, std::int32_t ms) {
    const auto u16 = [](std::int32_t v) { return static_cast<std::int64_t>(v & 0xFFFF); };
    const std::int64_t hh = u16(h), mm = u16(m), ss = u16(s), mss = u16(ms);
    if (hh >= 24 || mm >= 60 || ss >= 60 || mss >= 1000)
        throw TimeEncodeError();
    return hh * 3'600'000 + mm * 60'000 + ss * 1000 + mss;
}

// An entry's digits may hold any bytes a file had, quoted in the list's character set.
std::int64_t encodeDigits(const TimeDigits& t, const TextCharset& charset) {
    try {
        const std::int32_t h = parseInteger(t.hours);
        const std::int32_t m = parseInteger(t.minutes);
        const std::int32_t s = parseInteger(t.seconds);
        const std::int32_t ms = parseInteger(t.milliseconds);
        return encodeTime(h, m, s, ms);
    } catch (const IntegerConversionError& error) {
        throw error.quotingIn(charset);
    }
}

// The amount's texts cut to the width of the time fields must be whole numbers too: an hour text
// of two blanks and a digit passes as a number, but not its first two characters.
void checkCutAmount(const ShiftAmount& by) {
    TimeDigits cut;
    cut.hours = by.hours;
    cut.minutes = by.minutes;
    cut.seconds = by.seconds;
    cut.milliseconds = by.milliseconds;
    // Called only for the error it raises; the seconds are dropped.
    secondsFromDigits(cut);
}

// The end of the day is excluded: 23:59:59:000 plus one second makes 86,400,000 and is refused.
// What passes therefore fits in 32 bits.
std::int64_t shifted(std::int64_t time, std::int64_t amount, bool add) {
    const std::int64_t result = add ? time + amount : time - amount;
    if (result < 0 || result >= kDay)
        throw ShiftRangeError();
    return result;
}

bool inNormalForm(const TimeDigits& t) {
    unsigned value = 0;
    return t.hours.fullOfDigits(value) && t.minutes.fullOfDigits(value) &&
           t.seconds.fullOfDigits(value) && t.milliseconds.fullOfDigits(value);
}

} // namespace

void shiftAllEntries(EntryList& list, const ShiftAmount& by, const TextCharset& charset,
                     std::vector<std::pair<int, EntryTimes>>* unusual) {
    // With several bad texts, the first one parsed decides the error, so this order must match
    // shiftAmountMilliseconds().
    const std::int32_t ms = parseInteger(by.milliseconds);
    const std::int32_t s = parseInteger(by.seconds);
    const std::int32_t m = parseInteger(by.minutes);
    const std::int32_t h = parseInteger(by.hours);
    const std::int64_t amount = encodeTime(h, m, s, ms);
    const bool add = by.later;

    struct Moved {
        std::int32_t start, finish;
    };
    std::vector<Moved> moved;
    moved.reserve(static_cast<std::size_t>(list.count()));
    for (const SubtitleEntry& entry : list) {
        const std::int64_t start = encodeDigits(entry.startDigits, charset);
        const std::int64_t finish = encodeDigits(entry.finishDigits, charset);
        // Checked once, after the first entry's own digits, so an error in those comes first; an
        // empty list skips it.
        if (moved.empty())
            checkCutAmount(by);
        moved.push_back({static_cast<std::int32_t>(shifted(start, amount, add)),
                         static_cast<std::int32_t>(shifted(finish, amount, add))});
        // The former times must be taken here, since the second pass overwrites them.
        if (unusual && !(inNormalForm(entry.startDigits) && inNormalForm(entry.finishDigits)))
            unusual->emplace_back(static_cast<int>(moved.size() - 1), EntryTimes::of(entry));
    }

    // The first pass stored one element per entry in list order, so the same index fits both.
    list.update([&](EntryList::Entries& entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SubtitleEntry& entry = entries[i];
            entry.setTimes(digitsFromMilliseconds(moved[i].start),
                           digitsFromMilliseconds(moved[i].finish));
        }
    });
}

std::int64_t shiftAmountMilliseconds(const ShiftAmount& by) {
    const std::int32_t ms = parseInteger(by.milliseconds);
    const std::int32_t s = parseInteger(by.seconds);
    const std::int32_t m = parseInteger(by.minutes);
    const std::int32_t h = parseInteger(by.hours);
    const std::int64_t amount = encodeTime(h, m, s, ms);
    checkCutAmount(by);
    // One second and 500 milliseconds gives 1500 when later, -1500 when earlier.
    return by.later ? amount : -amount;
}
