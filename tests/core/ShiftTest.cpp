/*
 * Lists are shifted by an amount given as text, and either digits and seconds move together or an
 * error is thrown and the list stays as it was. Tables of cases fix the results, the exact
 * messages and the order in which amount and entries are tested. A random run at the end compares
 * the shift with integer arithmetic in milliseconds. The tests fill a list, shift it and compare a
 * copy of its entries with the expected ones.
 */
#include "core/Errors.h"
#include "core/TimeShift.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

using Entries = std::vector<SubtitleEntry>;

Entries entriesOf(const EntryList& list) {
    return {list.begin(), list.end()};
}

// Appends without clearing, so the list has to be empty for a later comparison with entries to
// hold.
void fill(EntryList& list, const Entries& entries) {
    for (const SubtitleEntry& entry : entries)
        list.append(entry);
}

// An entry whose fields hold whatever the user or a file put there.
SubtitleEntry rawEntry(TimeDigits start, TimeDigits finish) {
    // Only the digits are set from the arguments; the seconds keep their default and need not
    // agree with them.
    SubtitleEntry entry;
    entry.startDigits = start;
    entry.finishDigits = finish;
    entry.firstLine = "text";
    return entry;
}

// The four texts and the direction in the order shiftAllEntries takes them, with add false for a
// shift towards zero.
struct Amount {
    const char *hour, *min, *sec, *msec;
    bool add;
};

void shift(EntryList& list, const Amount& a) {
    shiftAllEntries(list, {a.hour, a.min, a.sec, a.msec, a.add});
}

// Compared whole with StrEq, so a change of a single character in a message fails the tests.
const std::string outOfRange = "Error: The shifted time is out of range!";
const std::string badEncode = "Invalid argument to time encode";

std::string notAnInteger(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace

// Each case shifts one entry and compares it with one built from the expected texts. In the carry
// case 00:00:00:001 plus 01:59:59:999 fills the second, the minute and the hour in turn and ends
// at 02:00:00:000.
TEST(Shift, MovesDigitsAndSecondsAlike) {
    const struct {
        const char* name;
        Amount amount;
        const char *start, *finish;
        const char *newStart, *newFinish;
    } cases[] = {
        {"add",
         {"0", "0", "1", "500", true},
         "00:00:10:250",
         "00:00:12:000",
         "00:00:11:750",
         "00:00:13:500"},
        {"subtract",
         {"0", "0", "5", "0", false},
         "00:00:08:000",
         "00:00:09:000",
         "00:00:03:000",
         "00:00:04:000"},
        {"down to the first millisecond",
         {"0", "0", "3", "0", false},
         "00:00:03:000",
         "00:00:04:000",
         "00:00:00:000",
         "00:00:01:000"},
        {"up to the last millisecond",
         {"0", "0", "0", "499", true},
         "23:59:59:000",
         "23:59:59:500",
         "23:59:59:499",
         "23:59:59:999"},
        {"carries into the hours",
         {"1", "59", "59", "999", true},
         "00:00:00:001",
         "21:00:00:000",
         "02:00:00:000",
         "22:59:59:999"},
        {"blanks and signs in the amount",
         {" 1", "+2", "03", "004", true},
         "00:00:00:000",
         "00:00:00:000",
         "01:02:03:004",
         "01:02:03:004"},
        // Each amount text counts whole, however wide its field is.
        {"amount wider than its field",
         {"0", "005", "0", "0001", true},
         "00:00:01:000",
         "00:00:02:000",
         "00:05:01:001",
         "00:05:02:001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList list;
        fill(list, {makeEntry(c.start, c.finish, "line", "line 2")});
        shift(list, c.amount);
        EXPECT_EQ(entriesOf(list), Entries{makeEntry(c.newStart, c.newFinish, "line", "line 2")});
    }
}

// The allowed times end at 23:59:59:999. With the largest amount the start lands on that last
// millisecond and still fits; the finish, one millisecond later, would be 24:00:00:000, and that
// alone refuses the shift.
TEST(Shift, ResultOutsideTheDayChangesNothing) {
    const struct {
        const char* name;
        Amount amount;
        const char *start, *finish;
    } cases[] = {
        {"start before zero", {"0", "0", "5", "0", false}, "00:00:03:000", "00:00:09:000"},
        {"one millisecond before zero",
         {"0", "0", "3", "1", false},
         "00:00:03:000",
         "00:00:09:000"},
        {"finish past midnight", {"0", "0", "1", "0", true}, "23:59:58:000", "23:59:59:500"},
        {"start past midnight", {"0", "0", "1", "0", true}, "23:59:59:500", "23:59:59:700"},
        {"largest amount", {"23", "59", "59", "999", true}, "00:00:00:000", "00:00:00:001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entries before = {makeEntry(c.start, c.finish, "line")};
        EntryList list;
        fill(list, before);
        EXPECT_THAT([&] { shift(list, c.amount); },
                    ThrowsMessage<ShiftRangeError>(StrEq(outOfRange)));
        EXPECT_EQ(entriesOf(list), before);
    }
}

// The cases with two bad texts fix the order of conversion: the hour comes last, so with "x" as
// hour and "y" as milliseconds the message names "y". Range tests follow only after the four texts
// have been converted, which is why "x" wins over 60 minutes.
TEST(Shift, AmountIsConvertedAndTestedFirst) {
    const struct {
        Amount amount;
        std::string message;
    } cases[] = {
        {{"0", "0", "0", "", true}, notAnInteger("")},
        {{"x", "0", "0", "y", true}, notAnInteger("y")},
        {{"x", "0", "z", "0", true}, notAnInteger("z")},
        {{"x", "m", "0", "0", false}, notAnInteger("m")},
        {{"x", "0", "0", "0", false}, notAnInteger("x")},
        {{"0", "0", "0", "5 ", true}, notAnInteger("5 ")},
        // Every text is converted before the amount is tested.
        {{"x", "60", "0", "0", true}, notAnInteger("x")},
        {{"24", "0", "0", "0", true}, badEncode},
        {{"0", "60", "0", "0", true}, badEncode},
        {{"0", "0", "60", "0", true}, badEncode},
        {{"0", "0", "0", "1000", true}, badEncode},
        {{"-1", "0", "0", "0", false}, badEncode},
        {{"0", "-1", "0", "0", true}, badEncode},
        {{"0", "0", "-1", "0", true}, badEncode},
        {{"0", "0", "0", "-1", false}, badEncode},
        {{"65560", "0", "0", "0", true}, badEncode}, // 24 once taken modulo 65536
    };
    const Entries before = {makeEntry("00:00:01:000", "00:00:02:000")};
    for (const auto& c : cases) {
        const Amount& a = c.amount;
        SCOPED_TRACE(testing::Message() << a.hour << '|' << a.min << '|' << a.sec << '|' << a.msec);
        EntryList list;
        fill(list, before);
        EXPECT_THAT([&] { shift(list, a); }, ThrowsMessage<std::runtime_error>(StrEq(c.message)));
        EXPECT_EQ(entriesOf(list), before);
        // An empty list has no entry to move, yet a bad amount is refused all the same.
        EntryList empty;
        EXPECT_THAT([&] { shift(empty, a); }, ThrowsMessage<std::runtime_error>(StrEq(c.message)));
        // The amount alone, for shifting some rows, is refused alike.
        EXPECT_THAT(
            [&] {
                shiftAmountMilliseconds({a.hour, a.min, a.sec, a.msec, a.add});
            },
            ThrowsMessage<std::runtime_error>(StrEq(c.message)));
    }
    // 1 h, 2 min, 3 s and 4 ms: 3'600'000 + 120'000 + 3'000 + 4. Without add the sum is negated,
    // as the next line shows.
    EXPECT_EQ(shiftAmountMilliseconds({"1", "02", "3", "4", true}), 3'723'004);
    EXPECT_EQ(shiftAmountMilliseconds({"0", "0", "1", "500", false}), -1500);
    EXPECT_THAT(
        [] {
            // Here the text cut to two characters is converted even without a list, and two blanks
            // are no number.
            shiftAmountMilliseconds({"  1", "0", "0", "0", true});
        },
        ThrowsMessage<std::runtime_error>(StrEq(notAnInteger("  "))));
    EntryList empty;
    EXPECT_NO_THROW((shiftAllEntries(empty, {"1", "0", "0", "0", true})));
    EXPECT_EQ(empty.count(), 0);

    // Fields are taken modulo 65536, so 65537 hours are one hour.
    EntryList list;
    fill(list, before);
    shiftAllEntries(list, {"65537", "0", "0", "0", true});
    EXPECT_EQ(entriesOf(list), Entries{makeEntry("01:00:01:000", "01:00:02:000")});
}

// The amount cut to the fields' widths is converted too, at the first entry: an hour text of two
// blanks and a digit is a number, its first two characters are not.
TEST(Shift, AnAmountThatIsNoNumberOnceCutChangesNothing) {
    const Entries before = {makeEntry("00:00:01:000", "00:00:02:000"),
                            makeEntry("00:00:03:000", "00:00:04:000")};
    EntryList list;
    fill(list, before);
    EXPECT_THAT(
        [&] {
            shiftAllEntries(list, {"  1", "0", "0", "0", true});
        },
        ThrowsMessage<IntegerConversionError>(StrEq(notAnInteger("  "))));
    EXPECT_EQ(entriesOf(list), before);
    EXPECT_THAT(
        [&] {
            // The millisecond field is three characters wide, so "   5" is cut to three blanks,
            // while as a whole it would be the number 5.
            shiftAllEntries(list, {"0", "0", "0", "   5", false});
        },
        ThrowsMessage<IntegerConversionError>(StrEq(notAnInteger("   "))));
    EntryList empty;
    // With no first entry the cut amount is not converted, and the whole text "  1" passes as 1.
    EXPECT_NO_THROW((shiftAllEntries(empty, {"  1", "0", "0", "0", true})));
}

// The bad entry stands between two good ones, so a shift that wrote as it went would leave the
// first one moved. The cases also fix the order within an entry: the start is converted and tested
// as a time, then the finish, and the results are compared with the day last. So a start of 0 less
// one second is out of range, yet the message names the "x" in the finish.
TEST(Shift, FirstBadEntryStopsTheShiftBeforeAnyChange) {
    const TimeDigits good = {"00", "00", "05", "000"};
    const struct {
        const char* name;
        TimeDigits start, finish;
        bool add;
        std::string message;
    } cases[] = {
        {"hours 25", {"25", "00", "00", "000"}, good, true, badEncode},
        {"negative field", good, {"00", "-1", "00", "000"}, true, badEncode},
        {"minutes 60", good, {"00", "60", "00", "000"}, true, badEncode},
        {"start fields in order", {"00", "aa", "bb", "000"}, good, true, notAnInteger("aa")},
        {"start before finish",
         {"24", "00", "00", "000"},
         {"xx", "00", "00", "000"},
         true,
         badEncode},
        {"short field", good, {"00", "00", "05", ""}, true, notAnInteger("")},
        // The finish is converted before the start's result is looked at.
        {"finish conversion before start range",
         {"00", "00", "00", "000"},
         {"00", "00", "01", "x"},
         false,
         notAnInteger("x")},
        {"result out of range", {"00", "00", "00", "500"}, good, false, outOfRange},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Entries before = {makeEntry("00:00:02:000", "00:00:03:000", "first"),
                                rawEntry(c.start, c.finish),
                                makeEntry("00:00:08:000", "00:00:09:000", "third")};
        EntryList list;
        fill(list, before);
        EXPECT_THAT(
            [&] {
                shiftAllEntries(list, {"0", "0", "1", "0", c.add});
            },
            ThrowsMessage<std::runtime_error>(StrEq(c.message)));
        EXPECT_EQ(entriesOf(list), before);
    }
}

TEST(Shift, ZeroAmountRewritesDigitsAtFullWidthAndSecondsFromThem) {
    // Fields narrower than usual, with a blank and a sign. Milliseconds are read as a number, not
    // as a fraction: "5" becomes 005 and "50" becomes 050.
    SubtitleEntry narrow = rawEntry({" 1", "2", "+3", "5"}, {"01", "02", "03", "50"});
    narrow.startSeconds = 99;  // not what the digits say
    narrow.finishSeconds = -1; // nor this
    EntryList list;
    fill(list, {narrow, makeEntry("00:00:00:000", "00:00:00:000")});

    shiftAllEntries(list, {"0", "0", "0", "0", true});

    EXPECT_EQ(entriesOf(list), (Entries{makeEntry("01:02:03:005", "01:02:03:050", "text"),
                                        makeEntry("00:00:00:000", "00:00:00:000")}));
}

TEST(Shift, KeepsTheListOrderAndLeavesTextsAlone) {
    // Out of time order on purpose: the shift neither sorts nor tests overlaps.
    EntryList list;
    fill(list, {makeEntry("00:00:05:000", "00:00:06:000", "b", "b2"),
                makeEntry("00:00:01:000", "00:00:09:000", "a", ""),
                makeEntry("00:00:02:000", "00:00:01:000", "c", "c2")});
    shiftAllEntries(list, {"0", "0", "0", "250", false});
    EXPECT_EQ(entriesOf(list), (Entries{makeEntry("00:00:04:750", "00:00:05:750", "b", "b2"),
                                        makeEntry("00:00:00:750", "00:00:08:750", "a", ""),
                                        makeEntry("00:00:01:750", "00:00:00:750", "c", "c2")}));
}

// Random lists are shifted by up to an hour either way; the expected outcome, refused or moved, is
// worked out beforehand in whole milliseconds. The seed is fixed, so a failing round comes up
// again with the same library.
TEST(Shift, DigitsAndSecondsAgreeAfterAnyShift) {
    std::mt19937 random(99);
    // Times from inner keep an hour's distance from both ends of the day, and the amount is an
    // hour at most, so they always fit; only edge can give one that does not.
    constexpr int hour = 3'600'000, day = 86'400'000;
    std::uniform_int_distribution<int> amountMs(0, hour), inner(hour, day - hour - 1),
        edge(0, 2 * hour - 1), count(0, 20);
    const auto entryAt = [](int startMs, int finishMs) {
        return makeEntry(timeText(digitsFromMilliseconds(startMs)),
                         timeText(digitsFromMilliseconds(finishMs)));
    };
    for (int round = 0; round < 300; ++round) {
        Entries entries;
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            entries.push_back(entryAt(inner(random), inner(random)));
        // Now and then one entry near either end of the day, which a shift may push out.
        if (round % 2 == 0 && n > 0) {
            // The draw covers two hours: values below 3'600'000 are the day's first hour, the rest
            // are moved to its last. 3'600'000 becomes 82'800'000, which is 23:00:00:000, and
            // 7'199'999 becomes the last millisecond.
            const int near = edge(random);
            const int at = near < hour ? near : day - 2 * hour + near;
            entries[random() % n] = entryAt(at, at);
        }
        const int amount = amountMs(random);
        const bool add = random() % 2;
        // The amount is split into the four fields, each below its limit: 3'599'999 gives 0, 59,
        // 59 and 999.
        const std::string h = std::to_string(amount / hour);
        const std::string m = std::to_string(amount / 60'000 % 60);
        const std::string s = std::to_string(amount / 1000 % 60);
        const std::string ms = std::to_string(amount % 1000);
        SCOPED_TRACE(testing::Message() << round << ": " << (add ? '+' : '-') << amount);

        // One time outside the day is enough to refuse the whole list; an empty list fits.
        bool fits = true;
        for (const SubtitleEntry& e : entries) {
            for (const double sec : {e.startSeconds, e.finishSeconds}) {
                const long long moved = std::llround(sec * 1000) + (add ? amount : -amount);
                fits = fits && moved >= 0 && moved < day;
            }
        }

        EntryList list;
        fill(list, entries);
        if (!fits) {
            EXPECT_THROW((shiftAllEntries(list, {h, m, s, ms, add})), ShiftRangeError);
            EXPECT_EQ(entriesOf(list), entries);
            continue;
        }
        shiftAllEntries(list, {h, m, s, ms, add});
        ASSERT_EQ(list.count(), n);
        for (int i = 0; i < n; ++i) {
            const SubtitleEntry& e = list.at(i);
            // Exact equality of doubles: the seconds must be computed from the new digits. Adding
            // the amount to the old seconds could differ in the last bits.
            EXPECT_EQ(e.startSeconds, secondsFromDigits(e.startDigits));
            EXPECT_EQ(e.finishSeconds, secondsFromDigits(e.finishDigits));
            EXPECT_EQ(std::llround(e.startSeconds * 1000),
                      std::llround(entries[i].startSeconds * 1000) + (add ? amount : -amount));
            EXPECT_EQ(std::llround(e.finishSeconds * 1000),
                      std::llround(entries[i].finishSeconds * 1000) + (add ? amount : -amount));
            // Full width is 2 + 2 + 2 + 3 digits and three separators, 12 characters; a field
            // written without its leading zeros would be shorter.
            EXPECT_EQ(timeText(e.startDigits).size(), 12u);
            EXPECT_EQ(timeText(e.finishDigits).size(), 12u);
        }
    }
}
