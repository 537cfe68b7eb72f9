// Frame rates, the line through two points and the shift of a range: exact arithmetic, and the
// refusals that leave the list as it was.
#include "core/Retiming.h"
#include "core/Errors.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

// Readable failure output.
void PrintTo(const NewTimes& t, std::ostream* out) {
    *out << '{' << t.index << ": " << t.start << ", " << t.finish << '}';
}

namespace {

struct Times {
    std::int64_t start;
    std::int64_t finish;
};

// A list whose entries have these times in milliseconds; not copyable, so kept behind a pointer.
std::unique_ptr<EntryList> listOf(std::initializer_list<Times> times) {
    auto list = std::make_unique<EntryList>();
    for (const Times& t : times)
        list->append(makeEntry(timeText(digitsFromMilliseconds(t.start)),
                               timeText(digitsFromMilliseconds(t.finish)), "text"));
    return list;
}

} // namespace

TEST(Retiming, ParsesFrameRatesAsPeopleWriteThem) {
    const struct {
        const char* text;
        std::optional<FrameRate> rate;
    } cases[] = {
        {"25", FrameRate{25, 1}},
        {" 50 ", FrameRate{50, 1}},
        {"23.976", FrameRate{24000, 1001}},
        {"23,976", FrameRate{24000, 1001}},
        {"23.98", FrameRate{24000, 1001}},
        {"29.97", FrameRate{30000, 1001}},
        {"59.94", FrameRate{60000, 1001}},
        {"119.88", FrameRate{120000, 1001}},
        {"24000/1001", FrameRate{24000, 1001}},
        {"12.5", FrameRate{125, 10}},
        // Not a rate of the NTSC family: taken as written.
        {"23.970", FrameRate{23970, 1000}},
        {"29.9", FrameRate{299, 10}},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"0.000", std::nullopt},
        {"-25", std::nullopt},
        {"25fps", std::nullopt},
        {"2.5.0", std::nullopt},
        {"25.", std::nullopt},
        {"1/0", std::nullopt},
        {"1.5/2", std::nullopt},
        {"1001", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseFrameRate(c.text), c.rate);
    }
}

TEST(Retiming, FrameRateChangeIsExact) {
    const auto owned = listOf({{0, 1000}, {1001, 1003}, {3'600'000, 3'601'000}});
    const EntryList& list = *owned;
    // From 25 to 23.976: t * 25 * 1001 / 24000.
    EXPECT_THAT(changeFrameRate(list, EntryRange::all(list), {25, 1}, {24000, 1001}).times,
                ElementsAre(NewTimes{0, 0, 1043}, NewTimes{1, 1044, 1046},
                            NewTimes{2, 3'753'750, 3'754'793}));
    // Halves go to the even neighbour: 1001 / 2 and 1003 / 2.
    const auto alone = listOf({{1001, 1003}});
    EXPECT_THAT(changeFrameRate(*alone, {0, 0}, {25, 1}, {50, 1}).times,
                ElementsAre(NewTimes{0, 500, 502}));
    // There and back comes within the millisecond that rounding may take.
    const Retiming there = changeFrameRate(list, EntryRange::all(list), {24000, 1001}, {25, 1});
    EntryList moved;
    moved.appendCopies(list);
    moved.update([&](EntryList::Entries& entries) {
        for (const NewTimes& t : there.times)
            EntryTimes::fromMilliseconds(t.start, t.finish).giveTo(entries[std::size_t(t.index)]);
    });
    const Retiming back = changeFrameRate(moved, EntryRange::all(moved), {25, 1}, {24000, 1001});
    ASSERT_EQ(back.times.size(), 3u);
    for (const NewTimes& t : back.times) {
        const SubtitleEntry& e = list.at(t.index);
        EXPECT_NEAR(t.start, millisecondsOf(e.startSeconds), 1);
        EXPECT_NEAR(t.finish, millisecondsOf(e.finishSeconds), 1);
    }
    EXPECT_THAT(changeFrameRate(list, EntryRange::all(list), {25, 1}, {25, 1}).times, IsEmpty());
}

TEST(Retiming, RefusesWhatTheListCannotHold) {
    const auto owned = listOf({{1000, 2000}, {3000, 4000}, {5000, 6000}});
    const EntryList& list = *owned;
    const auto refusal = [](const Retiming& r) {
        EXPECT_THAT(r.times, IsEmpty());
        return r.refusal;
    };
    // Only the middle entry, slowed down so that it runs into the next one.
    EXPECT_EQ(refusal(changeFrameRate(list, {1, 1}, {30, 1}, {20, 1})), RetimeRefusal::Overlap);
    EXPECT_EQ(refusal(changeFrameRate(*listOf({{1000, 2000}, {356'000'000, 356'400'000}}), {0, 1},
                                      {25, 1}, {24, 1})),
              RetimeRefusal::OutOfRange);
    // A rate so slow that the times would pass any number.
    EXPECT_EQ(refusal(changeFrameRate(*listOf({{10'000, 20'000}}), {0, 0}, {1000, 1},
                                      {1, 1'000'000'000'000})),
              RetimeRefusal::OutOfRange);
    // A one-millisecond entry a third as long has no time left.
    EXPECT_EQ(refusal(changeFrameRate(*listOf({{1001, 1002}}), {0, 0}, {25, 1}, {75, 1})),
              RetimeRefusal::NoTimeLeft);

    EXPECT_EQ(refusal(shiftRange(list, {1, 1}, 1500)), RetimeRefusal::Overlap);
    EXPECT_EQ(refusal(shiftRange(list, {1, 1}, -2001)), RetimeRefusal::Overlap);
    EXPECT_EQ(refusal(shiftRange(list, {0, 2}, -1001)), RetimeRefusal::OutOfRange);
    EXPECT_EQ(refusal(shiftRange(list, {2, 2}, kLastMillisecond - 5999)),
              RetimeRefusal::OutOfRange);
    // Right up to a neighbour, and to either end of what a time text shows.
    EXPECT_THAT(shiftRange(list, {1, 1}, 1000).times, ElementsAre(NewTimes{1, 4000, 5000}));
    EXPECT_THAT(shiftRange(list, {1, 1}, -1000).times, ElementsAre(NewTimes{1, 2000, 3000}));
    EXPECT_THAT(shiftRange(list, {0, 0}, -1000).times, ElementsAre(NewTimes{0, 0, 1000}));
    EXPECT_THAT(shiftRange(list, {2, 2}, kLastMillisecond - 6000).times,
                ElementsAre(NewTimes{2, int(kLastMillisecond - 1000), int(kLastMillisecond)}));
    EXPECT_THAT(shiftRange(list, {1, 2}, 2500).times,
                ElementsAre(NewTimes{1, 5500, 6500}, NewTimes{2, 7500, 8500}));

    // A list that overlapped already is not refused for what it was.
    const auto overlappingOwned = listOf({{1000, 3000}, {2000, 4000}, {6000, 7000}});
    const EntryList& overlapping = *overlappingOwned;
    EXPECT_EQ(shiftRange(overlapping, {1, 1}, 100).refusal, RetimeRefusal::None);
    EXPECT_EQ(shiftRange(overlapping, {1, 1}, 2500).refusal, RetimeRefusal::Overlap);
}

TEST(Retiming, TwoPointsGiveTheLineThroughThem) {
    // 10 s and 110 s are to be 12 s and 112.5 s: a slope of 1.005.
    const auto owned = listOf({{0, 500}, {10'000, 11'000}, {60'000, 61'000}, {110'000, 111'000}});
    const EntryList& list = *owned;
    EXPECT_THAT(synchroniseTwoPoints(list, 1, 12'000, 3, 112'500).times,
                ElementsAre(NewTimes{0, 1950, 2452}, NewTimes{1, 12'000, 13'005},
                            NewTimes{2, 62'250, 63'255}, NewTimes{3, 112'500, 113'505}));
    // The points may be given the other way round.
    EXPECT_EQ(synchroniseTwoPoints(list, 3, 112'500, 1, 12'000).times,
              synchroniseTwoPoints(list, 1, 12'000, 3, 112'500).times);
    // A plain shift when both move alike.
    EXPECT_THAT(synchroniseTwoPoints(list, 1, 11'000, 2, 61'000).times,
                ElementsAre(NewTimes{0, 1000, 1500}, NewTimes{1, 11'000, 12'000},
                            NewTimes{2, 61'000, 62'000}, NewTimes{3, 111'000, 112'000}));

    EXPECT_EQ(synchroniseTwoPoints(list, 1, 12'000, 1, 13'000).refusal, RetimeRefusal::SamePoint);
    EXPECT_EQ(synchroniseTwoPoints(list, 1, 12'000, 3, 12'000).refusal, RetimeRefusal::Reversed);
    EXPECT_EQ(synchroniseTwoPoints(list, 1, 12'000, 3, 11'000).refusal, RetimeRefusal::Reversed);
    // The first entry would start before the video does.
    EXPECT_EQ(synchroniseTwoPoints(list, 1, 1000, 3, 200'000).refusal, RetimeRefusal::OutOfRange);
    EXPECT_THROW(synchroniseTwoPoints(list, 1, 1000, 4, 2000), ListIndexError);
}
