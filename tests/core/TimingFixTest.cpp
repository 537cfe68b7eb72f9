// Fixing a list's timing: a table of lists, each with a known problem and its mend checked entry
// by entry, and random lists held to what no rule may do.
#include "core/TimingFix.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// An entry in milliseconds, with a text of `characters` letters.
struct Entry {
    std::int64_t start;
    std::int64_t finish;
    // Five letters need only 5 / 17 s, about 294 ms, which is less than the shortest time allowed.
    // A case that leaves the count out therefore never runs into the reading speed limit.
    int characters = 5;
};

// A list whose entries have these times; not copyable, so kept behind a pointer.
std::unique_ptr<EntryList> listOf(const std::vector<Entry>& entries) {
    // The times go through digits and text as the program's own do, so the seconds in the list are
    // derived the same way. The caller must hold the pointer for as long as it uses a reference to
    // the list.
    auto list = std::make_unique<EntryList>();
    for (const Entry& e : entries)
        list->append(makeEntry(timeText(digitsFromMilliseconds(e.start)),
                               timeText(digitsFromMilliseconds(e.finish)),
                               std::string(std::size_t(e.characters), 'x')));
    return list;
}

std::vector<std::uint32_t> lengthsOf(const EntryList& list) {
    // Counting bytes is enough here, since each text is a run of the one-byte letter x; the length
    // comes out as the entry's `characters`.
    return readingLengths(list, TextCharset::utf8(),
                          [](std::string_view text) { return text.size(); });
}

// The three rules that hold a list to its limits. The table uses them by default, and the random
// test narrows its settings to them before it plans a second time.
constexpr std::uint16_t kLimits =
    ruleBit(FixRule::Lengthen) | ruleBit(FixRule::Shorten) | ruleBit(FixRule::MinGap);
// One bit set for each rule, so a number drawn from 0 up to this value is some subset of the
// rules, the empty one included.
constexpr std::uint16_t kEveryRule = (1u << kFixRules) - 1;

// "index: start-finish reasons" for each change, reasons as the letters of FixReason's order.
std::vector<std::string> described(const TimingFixPlan& plan) {
    std::vector<std::string> lines;
    for (const TimingFixChange& c : plan.changes) {
        std::string why;
        // The bit's number picks the letter, so the string must keep FixReason's order and have a
        // letter for each reason. Letters come out in bit order, not in the order the rules acted:
        // bits 2 and 10 give "Ig".
        for (std::size_t bit = 0; bit < kFixReasons; ++bit) {
            if (c.reasons & (1u << bit))
                why += "sSIoiOtfLcg"[bit];
        }
        lines.push_back(std::to_string(c.times.index) + ": " + std::to_string(c.times.start) + "-" +
                        std::to_string(c.times.finish) + " " + why);
    }
    return lines;
}

} // namespace

// At 25 frames a second, with the timing check's usual limits: at most 17 characters a second,
// 0.833 s to 7 s, and a gap of two frames (80 ms).
TEST(TimingFix, MendsEachKnownProblem) {
    // A frame lasts 40 ms here. Thirty-four letters need 34 / 17 = 2 s, so 1000-2000 grows to
    // 3000, but with the next start at 2500 it stops at 2500 - 80 = 2420. Where lead-in and
    // lead-out share a gap of 100 ms, the 20 ms above the minimum are split 7 to 13, in line with
    // the 100 and 200 ms they add where there is room. The unchanged list holds a gap of 79 ms and
    // a length of 7001 ms: one millisecond past a limit still counts as keeping it.
    const struct {
        const char* what;
        std::vector<Entry> entries;
        std::uint16_t rules = kLimits;
        std::vector<std::string> expected;
        // In seconds, unlike the entries: 1.0 is the start at 1000 ms. A start moves onto the
        // change itself, a finish to two frames before it, so a change at 3.0 gives 2920.
        std::vector<double> shots = {};
        // Both ends are included: {1, 1} is the second entry alone. The default reaches past the
        // end of each list in the table and so takes in all its entries.
        EntryRange range = {0, 1000};
        // In milliseconds. In the speech case the first entry is 100 and 50 ms off its stretch and
        // moves; the second is 500 and 300 ms off and must stay.
        std::vector<SpeechSpan> speech = {};
    } cases[] = {
        {"a list that keeps every limit comes back unchanged",
         {{1000, 3000}, {3080, 5000}, {5079, 7000, 32}, {9000, 9834}, {10'000, 17'001}},
         kLimits,
         {}},
        {"a gap of one frame widens to two",
         {{1000, 3000}, {3040, 5000}},
         kLimits,
         {"0: 1000-2960 g"}},
        {"an overlap ends two frames before the next start",
         {{1000, 3000}, {2500, 5000}},
         kLimits,
         {"0: 1000-2420 g"}},
        {"a lead-out stops two frames before the next entry",
         {{1000, 2000}, {2100, 4000}},
         ruleBit(FixRule::LeadOut),
         {"0: 1000-2020 o", "1: 2100-4200 o"}},
        {"lead-in and lead-out share a narrow gap",
         {{1000, 2000}, {2100, 4000}},
         ruleBit(FixRule::LeadIn) | ruleBit(FixRule::LeadOut),
         {"0: 900-2013 Io", "1: 2093-4200 Io"}},
        {"a lead-in never starts before the video",
         {{50, 1000}},
         ruleBit(FixRule::LeadIn),
         {"0: 0-1000 I"}},
        {"too fast, with room after it",
         {{1000, 2000, 34}, {10'000, 11'000}},
         kLimits,
         {"0: 1000-3000 f"}},
        {"too fast, with too little room after it",
         {{1000, 2000, 34}, {2500, 4000}},
         kLimits,
         {"0: 1000-2420 f"}},
        {"too fast and too short, with no room at all",
         {{1000, 1400, 34}, {1480, 4000}},
         kLimits,
         {}},
        {"too short at the list's end",
         {{1000, 2000}, {5000, 5300, 1}},
         kLimits,
         {"1: 5000-5834 t"}},
        {"too long", {{1000, 9000}}, kLimits, {"0: 1000-8000 L"}},
        {"too long, but its text needs longer still",
         {{1000, 11'000, 150}},
         kLimits,
         {"0: 1000-9824 L"}},
        {"a text that needs more than the longest time is lengthened up to it",
         {{1000, 2000, 150}},
         kLimits,
         {"0: 1000-8000 f"}},
        {"a start three frames after a shot change",
         {{1120, 3000}},
         ruleBit(FixRule::ShotChanges),
         {"0: 1000-3000 i"},
         {1.0}},
        {"a start three frames before a shot change",
         {{880, 3000}},
         ruleBit(FixRule::ShotChanges),
         {"0: 1000-3000 i"},
         {1.0}},
        {"a finish one frame after a shot change",
         {{1000, 3040}},
         ruleBit(FixRule::ShotChanges),
         {"0: 1000-2920 O"},
         {3.0}},
        {"a finish three frames before one moves to two frames before it",
         {{1000, 2880}},
         ruleBit(FixRule::ShotChanges),
         {"0: 1000-2920 O"},
         {3.0}},
        {"shot changes six frames away stay where they are",
         {{1240, 3000}},
         ruleBit(FixRule::ShotChanges),
         {},
         {1.0, 3.24}},
        {"no start onto a shot change inside the gap after the previous entry",
         {{0, 950}, {1120, 3000}},
         ruleBit(FixRule::ShotChanges),
         {},
         {1.0},
         {1, 1}},
        {"a gap below the limit is chained",
         {{1000, 2000}, {2300, 3000}, {3600, 4000}},
         ruleBit(FixRule::Chain),
         {"0: 1000-2220 c"}},
        {"only the selected rows change; the first one's start makes the gap",
         {{1000, 3000}, {3040, 5000}, {5040, 7000}},
         kLimits,
         {"1: 3080-4960 g"},
         {},
         {1, 1}},
        {"an entry inside the one before it moves out behind it",
         {{1000, 3000}, {1000, 2000}},
         kLimits,
         {"1: 3080-4080 g"}},
        {"an entry inside the one before it stays where there is no room behind it",
         {{1000, 3000}, {1000, 2000}, {2500, 5000}},
         kLimits,
         {}},
        {"speech moves starts and finishes onto it",
         {{1000, 3000}, {5000, 6000}},
         ruleBit(FixRule::Speech),
         {"0: 900-2950 sS"},
         {},
         {0, 1000},
         {{900, 2950}, {5500, 5700}}},
        {"every rule at once",
         {{50, 1000}, {1040, 1400, 30}, {3120, 5000}, {5300, 14'000}},
         kEveryRule,
         {"0: 0-960 Ig", "1: 1040-2920 otfc", "2: 3000-5146 Ioi", "3: 5226-12226 IoL"},
         {3.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto owned = listOf(c.entries);
        const EntryList& list = *owned;
        const std::vector<std::uint32_t> lengths = lengthsOf(list);
        TimingFixSettings settings;
        // Only the rules differ from case to case. All other settings keep their defaults, so
        // changing a default lead-in, lead-out or limit changes the expected times in the table.
        settings.rules = c.rules;
        const TimingFixPlan plan =
            planTimingFix({list, c.range, lengths, 25, c.shots, c.speech}, settings);
        EXPECT_EQ(described(plan), c.expected);
        // The plan must also be one the list would accept. An empty plan has to pass as well, for
        // the cases where nothing changes.
        EXPECT_EQ(checkNewTimes(list, plan.newTimes()), RetimeRefusal::None);
    }
}

TEST(TimingFix, CountsTheEntriesEachRuleChangedAndFollowsTheVideosRate) {
    const auto owned = listOf({{1000, 1400}, {1420, 3000}, {3010, 12'000}});
    const EntryList& list = *owned;
    const std::vector<std::uint32_t> lengths = lengthsOf(list);
    // Both gaps, 20 and 10 ms, are below 80 ms, so two entries count for MinGap. The first lasts
    // only 400 ms but has no room to grow, so Lengthen counts none. The last runs 8990 ms, over
    // the 7 s limit, and is the one for Shorten.
    const TimingFixPlan plan = planTimingFix({list, EntryRange::all(list), lengths, 25}, {});
    EXPECT_EQ(plan.changedBy[size_t(FixRule::Lengthen)], 0);
    EXPECT_EQ(plan.changedBy[size_t(FixRule::MinGap)], 2);
    EXPECT_EQ(plan.changedBy[size_t(FixRule::Shorten)], 1);
    EXPECT_EQ(plan.changedBy[size_t(FixRule::LeadIn)], 0);

    // Two frames at 23.976 are 83 ms, at 50 frames 40 ms.
    const auto closeOwned = listOf({{1000, 3000}, {3010, 5000}});
    const EntryList& close = *closeOwned;
    // The finish is the next start less the gap: 3010 - 83 = 2927, and at 50 frames 3010 - 40 =
    // 2970.
    EXPECT_EQ(described(planTimingFix({close, {0, 1}, lengthsOf(close), 24000 / 1001.0}, {})),
              std::vector<std::string>{"0: 1000-2927 g"});
    EXPECT_EQ(described(planTimingFix({close, {0, 1}, lengthsOf(close), 50}, {})),
              std::vector<std::string>{"0: 1000-2970 g"});
}

// Random lists through every rule with random settings: whatever the rules do, the entries keep
// their order, their number and their texts, none overlaps another or ends before it starts, only
// the chosen range changes, and a list mended to the limits is mended for good.
TEST(TimingFix, NoRuleBreaksTheList) {
    // The fixed seed repeats the same lists on each run with one standard library. Another library
    // may draw others, because the distribution's method is not laid down by the standard, so a
    // failing round number means something only on the same platform.
    std::mt19937 random(20240530);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(round);
        std::vector<Entry> entries;
        std::int64_t at = uniform(0, 3000);
        const int count = uniform(1, 40);
        // Half the rounds get no overlaps, because the check at the end of the round holds only
        // for such lists.
        const bool inGoodOrder = uniform(0, 1) == 0;
        // Each step is at least 1 ms, so the starts strictly rise even where entries overlap; the
        // order check below relies on that.
        for (int i = 0; i < count; ++i) {
            const std::int64_t length = uniform(1, 9000);
            entries.push_back({at, at + length, uniform(0, 120)});
            // Now and then one that runs into the next, as files can hold them.
            at += !inGoodOrder && uniform(0, 3) == 0 ? uniform(1, int(length) + 200)
                                                     : length + uniform(0, 1500);
        }
        const auto owned = listOf(entries);
        const EntryList& list = *owned;
        const std::vector<std::uint32_t> lengths = lengthsOf(list);
        std::vector<double> shots;
        for (int i = uniform(0, 30); i > 0; --i)
            shots.push_back(uniform(0, int(at)) / 1000.0);
        std::sort(shots.begin(), shots.end());
        std::vector<SpeechSpan> speech;
        // `t` moves twice a round, to the stretch's end and then over a pause of at least 200 ms,
        // so stretches come out in order and never touch. The last one may run past the end of the
        // list.
        for (std::int64_t t = uniform(0, 2000); t < at; t += uniform(200, 4000)) {
            const std::int64_t onset = t;
            t += uniform(100, 3000);
            speech.push_back({onset, t});
        }
        TimingFixSettings settings;
        settings.rules = static_cast<std::uint16_t>(uniform(0, kEveryRule));
        settings.leadInMs = uniform(0, 500);
        settings.leadOutMs = uniform(0, 900);
        settings.chainBelowMs = uniform(0, 1500);
        settings.shotFrames = uniform(0, 12);
        settings.speechMs = uniform(0, 500);
        settings.limits.minGapFrames = uniform(0, 5);
        // A rate of 0 is among them, from which no frame length can be worked out; the list must
        // stay whole then too.
        const double rate = std::array{0.0, 25.0, 24000 / 1001.0, 60.0}[size_t(uniform(0, 3))];
        const int first = uniform(0, count - 1);
        const EntryRange range = {first, uniform(first, count - 1)};

        const TimingFixPlan plan =
            planTimingFix({list, range, lengths, rate, shots, speech}, settings);
        ASSERT_EQ(checkNewTimes(list, plan.newTimes()), RetimeRefusal::None);
        // Starts as the old times and takes over the planned ones, so entries without a change are
        // checked against their changed neighbours as well. The replaced entries fall back to five
        // characters, which does no harm as only times are compared from here on.
        std::vector<Entry> after = entries;
        for (const TimingFixChange& c : plan.changes) {
            ASSERT_TRUE(range.contains(c.times.index));
            ASSERT_NE(c.reasons, 0);
            after[size_t(c.times.index)] = {c.times.start, c.times.finish};
        }
        for (std::size_t i = 0; i < after.size(); ++i) {
            ASSERT_LT(after[i].start, after[i].finish);
            if (i == 0)
                continue;
            ASSERT_GT(after[i].start, after[i - 1].start);
            // Entries that overlapped before may still do so, as the rules drawn may leave them
            // alone or find no room. What is barred is a new overlap between entries that had
            // none.
            if (entries[i].start >= entries[i - 1].finish) {
                ASSERT_GE(after[i].start, after[i - 1].finish);
            }
        }

        // A list in good order mended to the limits is mended for good. (Where an entry ran into
        // the next, lengthening it can make room for a start that could not move before.)
        if (!inGoodOrder)
            continue;
        // Lead-ins, lead-outs and the like are dropped, leaving those of the limits that were
        // drawn. Shot changes and speech are not passed on either, since no rule left here is
        // about them.
        settings.rules &= kLimits;
        const TimingFixPlan once = planTimingFix({list, range, lengths, rate}, settings);
        // The plan does not alter the list, so its times are written into a copy. The texts are
        // the same, so the old lengths still fit.
        EntryList mended;
        mended.appendCopies(list);
        mended.update([&](EntryList::Entries& stored) {
            for (const NewTimes& t : once.newTimes())
                EntryTimes::fromMilliseconds(t.start, t.finish).giveTo(stored[size_t(t.index)]);
        });
        // The second plan must be empty, or two rules would be undoing each other's work: an end
        // pulled back for the gap, say, and then lengthened into it again.
        ASSERT_TRUE(planTimingFix({mended, range, lengths, rate}, settings).changes.empty());
    }
}
