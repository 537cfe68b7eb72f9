// The timing check's limits at their edges, its counting in the list's character set, and its
// bookkeeping of changes, which must end where a fresh check of the list ends.
#include "core/TimingCheck.h"
#include "core/SubtitleDocument.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Text that every test here counts without help: the counter must not be asked.
std::size_t unexpectedCount(std::string_view utf8) {
    // ADD_FAILURE records the failure without leaving the function, so a value still has to be
    // returned.
    ADD_FAILURE() << "counted by the cluster counter: " << utf8;
    return 0;
}

// Each call makes its own TimingCheck, so no counts carry over from an earlier case. With the
// frame rate left at 0 the gap limit is that of two frames at 25 fps: the table below passes 80 ms
// and flags 78 ms.
std::vector<TimingFinding> check(const EntryList& entries, const TimingLimits& limits = {},
                                 double frameRate = 0,
                                 const TextCharset& charset = TextCharset::utf8()) {
    TimingCheck timing(unexpectedCount);
    return timing.run(entries, charset, limits, frameRate);
}

// The problems of each entry, in list order, as letters: F too fast, S too short, L too long,
// G small gap, W wide line; "-" for none.
std::string problems(const EntryList& entries, const std::vector<TimingFinding>& findings) {
    // Walks the entries and the findings side by side. Findings exist only for entries with a
    // problem and must come in rising index order; one out of order would block the walk, and the
    // entries after it would show "-". The letters follow the table's order, whatever the order of
    // the flags.
    std::string out;
    std::size_t next = 0;
    for (int i = 0; i < entries.count(); ++i) {
        if (i > 0)
            out += ' ';
        if (next < findings.size() && findings[next].index == i) {
            const TimingFinding& f = findings[next++];
            const struct {
                TimingProblem problem;
                char letter;
            } letters[] = {{TimingProblem::TooFast, 'F'},
                           {TimingProblem::TooShort, 'S'},
                           {TimingProblem::TooLong, 'L'},
                           {TimingProblem::SmallGap, 'G'},
                           {TimingProblem::LongLine, 'W'}};
            for (const auto& l : letters)
                if (f.has(l.problem))
                    out += l.letter;
        } else {
            out += '-';
        }
    }
    return out;
}

// The result is 12 characters, a blank and 12 more, which is what the callers' substr(0, 12) and
// substr(13) rely on.
std::string times(double start, double finish) {
    return timeText(digitsFromSeconds(start)) + " " + timeText(digitsFromSeconds(finish));
}

} // namespace

// Pairs of rows stand on either side of a limit: 17 characters in 1 s pass, while in 999 ms they
// make 17.02 per second and fail. Limits that are no whole number of milliseconds are met by their
// rounded value, so 833 ms passes for 5/6 s and 83 ms for two frames at 24 fps (83.33 ms). In the
// last row 21 characters in 2 s are 10.5 per second against 10, and a length of 2 s is both under
// 2.5 and over 1.
TEST(TimingCheck, HoldsEachEntryToTheLimitsAtTheirEdges) {
    const std::string chars17(17, 'a');
    const struct {
        const char* name;
        // The entry under test, and where the next one starts (none when negative).
        double start, finish;
        std::string first, second;
        double nextStart;
        const char* expected;
        // Rows that leave this out are held to the default limits.
        TimingLimits limits = {};
        double frameRate = 0;
    } cases[] = {
        {"17 characters in a second", 10, 11, chars17, "", -1, "-"},
        {"17 in 999 ms", 10, 10.999, chars17, "", -1, "F"},
        {"both lines count", 10, 11, "abcdefghi", "abcdefgh", -1, "-"},
        {"18 over both lines", 10, 11, "abcdefghi", "abcdefghi", -1, "F"},
        {"5/6 s reads 833 ms", 10, 10.833, "", "", -1, "-"},
        {"832 ms", 10, 10.832, "", "", -1, "S"},
        {"7 s", 10, 17, "", "", -1, "-"},
        {"7.002 s", 10, 17.002, "", "", -1, "L"},
        {"two frames at 25 fps", 10, 11, "", "", 11.08, "- -"},
        {"gap of 78 ms", 10, 11, "", "", 11.078, "G -"},
        {"touching", 10, 11, "", "", 11, "G -"},
        {"two frames at 24 fps read 83 ms", 10, 11, "", "", 11.083, "- -", {}, 24},
        {"82 ms at 24 fps", 10, 11, "", "", 11.082, "G -", {}, 24},
        {"80 ms at 24 fps", 10, 11, "", "", 11.08, "G -", {}, 24},
        {"42 characters", 10, 14, std::string(42, 'x'), "", -1, "-"},
        {"43 on the second line", 10, 14, "", std::string(43, 'x'), -1, "W"},
        {"everything at once", 10, 10.5, std::string(50, 'x'), "", 10.51, "FSGW -"},
        {"limits of the user's",
         10,
         12,
         std::string(21, 'x'),
         "",
         12.1,
         "FSLGW SL",
         {.maxCharactersPerSecond = 10,
          .minDuration = 2.5,
          .maxDuration = 1,
          .minGapFrames = 5,
          .maxLineLength = 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntryList entries;
        // The times pass through digits first, so the entry holds positions rounded to the
        // millisecond.
        entries.append(makeEntry(times(c.start, c.finish).substr(0, 12),
                                 times(c.start, c.finish).substr(13), c.first, c.second));
        // Without a next entry there is no gap to measure. The one added lasts 2 s and has no
        // text, so under the default limits it shows "-".
        if (c.nextStart >= 0)
            entries.append(makeEntry(times(c.nextStart, c.nextStart + 2).substr(0, 12),
                                     times(c.nextStart, c.nextStart + 2).substr(13)));
        EXPECT_EQ(problems(entries, check(entries, c.limits, c.frameRate)), c.expected);
    }
}

TEST(TimingCheck, TellsTheFiguresThatBreakTheLimits) {
    EntryList entries;
    entries.append(makeEntry("00:00:01:000", "00:00:01:500", "twelve chars"));
    entries.append(makeEntry("00:00:01:540", "00:00:02:000"));
    const std::vector<TimingFinding> findings = check(entries);
    // A fatal check, since the lines below index both findings.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].index, 0);
    EXPECT_DOUBLE_EQ(findings[0].start, 1.0);
    EXPECT_DOUBLE_EQ(findings[0].duration, 0.5);
    // 12 characters in 0.5 s.
    EXPECT_DOUBLE_EQ(findings[0].charactersPerSecond, 24);
    // The gap is 1.540 - 1.500; neither 1.54 nor 0.04 is exact in binary, hence the tolerance.
    EXPECT_NEAR(findings[0].gap, 0.04, 1e-9);
    EXPECT_EQ(findings[0].longestLine, 12);
    EXPECT_EQ(findings[1].index, 1);
    // The flags are compared as a whole, so this also shows that no other problem is set: the
    // entry lasts 0.46 s, has no text and has no successor.
    EXPECT_EQ(findings[1].problems, static_cast<std::uint8_t>(TimingProblem::TooShort));

    // An entry without length cannot be read at any speed.
    EntryList empty;
    empty.append(makeEntry("00:00:01:000", "00:00:01:000", "a"));
    ASSERT_EQ(check(empty).size(), 1u);
    EXPECT_TRUE(check(empty)[0].has(TimingProblem::TooFast));
}

// The expected numbers are characters, not bytes: the first UTF-8 row has 6 bytes and 4 letters. A
// byte that is not valid UTF-8 counts as one. The literal with 0xFF is split because a hex escape
// would take the following b as another digit.
TEST(TimingCheck, CountsCharactersInTheListsCharacterSet) {
    const TextCharset cp1250 = *TextCharset::named("windows-1250");
    const struct {
        const char* name;
        std::string bytes;
        // Only a reference is kept, so the charset must outlive the table, as cp1250 above does.
        const TextCharset& charset;
        std::size_t expected;
    } cases[] = {
        {"ASCII", "Hello, world", TextCharset::utf8(), 12},
        {"two-byte letters", "\xC5\x91rz\xC5\x91", TextCharset::utf8(), 4},         // őrző
        {"three-byte letters", "\xE6\x97\xA5\xE6\x9C\xAC", TextCharset::utf8(), 2}, // 日本
        {"a malformed byte",
         "a\xFF"
         "b",
         TextCharset::utf8(), 3},
        {"CR LF is one", "a\r\nb", TextCharset::utf8(), 3},
        {"windows-1250 letters, a byte each", "\xF5rz\xF5 \x84\x96\x93", cp1250, 8}, // őrző „–“
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readingLength(c.bytes, c.charset, unexpectedCount), c.expected);
    }

    // What stands not alone goes to the counter, as UTF-8, and its answer counts.
    std::vector<std::string> asked;
    // Neither text has 7 bytes, code points or letters, so a result of 7 can only be the counter's
    // answer.
    const ClusterCounter counter = [&](std::string_view utf8) {
        asked.emplace_back(utf8);
        return std::size_t{7};
    };
    EXPECT_EQ(readingLength("Cafe\xCC\x81", TextCharset::utf8(), counter), 7u);
    // windows-1258 writes Vietnamese with combining tones: 0xEC is U+0301.
    EXPECT_EQ(readingLength("e\xEC", *TextCharset::named("windows-1258"), counter), 7u);
    // One question for each text, in order, and the second one already converted: byte 0xEC
    // arrives as the two bytes 0xCC 0x81.
    EXPECT_THAT(asked, testing::ElementsAre("Cafe\xCC\x81", "e\xCC\x81"));
}

// Changes told one by one end where a fresh check of the list ends, and only what changed is
// counted again.
TEST(TimingCheck, FollowsChangesAsAFreshCheckWould) {
    // Passes the document's notices on to the check. Removal is told as a range of indexes, while
    // clearing the list makes the check drop what it holds.
    struct Forwarder : DocumentListener {
        TimingCheck* check = nullptr;
        void entriesInserted(int first, int last) override { check->entriesInserted(first, last); }
        void entriesChanged(int first, int last) override { check->entriesChanged(first, last); }
        void entriesRemoved(int first, int last) override { check->entriesRemoved(first, last); }
        void entriesCleared(const std::shared_ptr<const FormerEntries>&) override {
            check->forget();
        }
    };
    int counted = 0;
    // Every text here has a combining mark, so each line counted goes through the counter.
    const ClusterCounter counter = [&](std::string_view utf8) {
        ++counted;
        // Not a true cluster count, and it need not be: it depends on the text alone, so both
        // checks get the same figure for the same line.
        return utf8.size() / 3;
    };
    TimingCheck timing(counter);
    Forwarder forwarder;
    forwarder.check = &timing;
    // Declared after the check and the forwarder, so it is destroyed before them and its listener
    // is still alive then.
    SubtitleDocument document;
    document.addListener(forwarder);
    // The reference result comes from a check that has seen no changes. It shares the counter, so
    // calling this raises counted as well.
    const auto fresh = [&] {
        TimingCheck other(counter);
        return other.run(document.entries(), document.charset(), {}, 0);
    };

    std::mt19937 random(22);
    // 0 to 30 letters before the marked one make 3 to 33 bytes, which the counter turns into 1 to
    // 11.
    const auto text = [&] {
        return std::string(std::uniform_int_distribution<>(0, 30)(random), 'e') + "e\xCC\x81";
    };
    // Starts are 2 s apart while lengths run from 0.5 s to 7.7 s, so the times include entries too
    // short, too long and running past the next start.
    for (int i = 0; i < 200; ++i) {
        const double start = i * 2.0;
        document.addEntry(timeText(digitsFromSeconds(start)),
                          timeText(digitsFromSeconds(start + 0.5 + (i % 9) * 0.9)), text(), "");
    }
    EXPECT_EQ(timing.run(document.entries(), document.charset(), {}, 0), fresh());

    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const int n = document.count();
        // Needs at least one entry, or the range 0 to n - 1 would be invalid; only 15 of the 60
        // steps remove one.
        const int index = std::uniform_int_distribution<>(0, n - 1)(random);
        switch (step % 4) {
        case 0:
            document.removeEntry(index);
            break;
        case 1: {
            const SubtitleEntry& e = document.entryAt(index);
            // The start stays and the new length is 0.2 to 1.4 s, on both sides of the 5/6 s
            // limit. A new finish also changes the gap to the next entry, though no text has
            // changed.
            document.retimeEntry(index, e.startDigits,
                                 digitsFromSeconds(e.startSeconds + 0.2 + (step % 5) * 0.3));
            break;
        }
        case 2: {
            const double start = 400.0 + step;
            // Both lines have text here, which is where the bound of two counted lines below comes
            // from.
            document.addEntry(timeText(digitsFromSeconds(start)),
                              timeText(digitsFromSeconds(start + 0.4)), text(), text());
            break;
        }
        default:
            document.setShiftAmount({"0", "0", "1", "0", true});
            document.shiftEntries();
            break;
        }
        // Reset here and saved right after the run, because fresh() counts the whole list with the
        // same counter.
        counted = 0;
        const std::vector<TimingFinding> followed =
            timing.run(document.entries(), document.charset(), {}, 0);
        const int countedAfterChange = counted;
        EXPECT_EQ(followed, fresh());
        // A removal brings no new text, so nothing may be counted. Adding or retiming one entry
        // may count its two lines at most; for a shift no bound is checked.
        if (step % 4 == 0) {
            EXPECT_EQ(countedAfterChange, 0);
        } else if (step % 4 != 3) {
            EXPECT_LE(countedAfterChange, 2);
        }
    }

    // Figures kept from the old list would show up here, since the new list has a single entry of
    // 100 ms in place of the former ones.
    document.startNewList();
    document.appendEntry(makeEntry("00:00:01:000", "00:00:01:100", "e\xCC\x81"));
    EXPECT_EQ(timing.run(document.entries(), document.charset(), {}, 0), fresh());
    document.removeListener(forwarder);
}
