/*
 * Checks the entry list on its own, from the rule for inserting in time order to index errors,
 * copying and the storage of texts. The tests build entries from plain seconds and compare the
 * list with a snapshot or with a vector that goes through the same changes. The longer tests use
 * enough entries and bytes to make the list spread over several blocks and move its texts, and
 * then check that entries copied out earlier still hold their own.
 */
#include "core/EntryList.h"
#include "core/Errors.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Only the seconds take part in the insertion rule; the text names the entry.
SubtitleEntry span(double start, double finish, std::string_view name = "") {
    // An entry stores its times twice, as digits and as seconds, and nothing here derives one from
    // the other, so both are set.
    SubtitleEntry entry;
    entry.startDigits = digitsFromSeconds(start);
    entry.finishDigits = digitsFromSeconds(finish);
    entry.startSeconds = start;
    entry.finishSeconds = finish;
    entry.firstLine = name;
    return entry;
}

// Makes a snapshot of full copies, which a later change to the list does not alter.
std::vector<SubtitleEntry> entriesOf(const EntryList& list) {
    return {list.begin(), list.end()};
}

// Appends without any check of the times, so the spans must be given in the order the test needs.
void fill(EntryList& list, const std::vector<std::pair<double, double>>& spans) {
    for (const auto& [start, finish] : spans)
        list.append(span(start, finish, "old"));
}

} // namespace

// The two ends of a gap are treated differently: an entry may finish exactly when the next starts,
// but must start later than the previous finishes. Between {1, 2} and {5, 6}, 2.5 to 5 fits at
// index 1 and 2 to 2.5 is refused. After {5, 6}, a start of 6 is refused and 6.001 lands at index
// 2.
TEST(InsertInTimeOrder, AcceptsAnEntryOnlyWhereItFitsInAGap) {
    constexpr int refused = -1;
    const struct {
        std::vector<std::pair<double, double>> list;
        double start, finish;
        int index; // where the entry lands, or refused
    } cases[] = {
        {{}, 1, 2, 0},
        {{}, 5, 5.5, 0},

        {{{1, 2}}, 3, 4, 1},
        {{{1, 2}}, 0, 1, 0}, // may end where the next begins
        {{{1, 2}}, 0, 1.5, refused},
        {{{1, 2}}, 1, 1.5, refused},
        {{{1, 2}}, 1.5, 3, refused},
        {{{1, 2}}, 2, 3, refused}, // may not begin where the previous ends
        {{{1, 2}}, 0.5, 3, refused},

        {{{1, 2}, {5, 6}}, 2.5, 5, 1},
        {{{1, 2}, {5, 6}}, 3, 4, 1},
        {{{1, 2}, {5, 6}}, 0, 0.5, 0},
        {{{1, 2}, {5, 6}}, 2.5, 5.5, refused},
        {{{1, 2}, {5, 6}}, 2, 2.5, refused},
        {{{1, 2}, {5, 6}}, 0, 7, refused},
        {{{1, 2}, {5, 6}}, 5, 5.5, refused},
        {{{1, 2}, {5, 6}}, 5.5, 7, refused},
        {{{1, 2}, {5, 6}}, 6, 7, refused},
        {{{1, 2}, {5, 6}}, 6.001, 7, 2},

        {{{1, 2}, {3, 4}, {5, 6}}, 4.5, 5, 2},
        {{{1, 2}, {3, 4}, {5, 6}}, 2.5, 3, 1},
        {{{1, 2}, {3, 4}, {5, 6}}, 4, 4.5, refused},
        {{{1, 2}, {3, 4}, {5, 6}}, 3.5, 3.75, refused},
    };
    for (const auto& c : cases) {
        EntryList list;
        fill(list, c.list);
        SCOPED_TRACE(testing::Message()
                     << c.list.size() << " entries, new " << c.start << " to " << c.finish);
        // Serves both outcomes: a refusal must leave the list equal to this, and an accepted entry
        // must give this plus the one entry at the expected index.
        const std::vector<SubtitleEntry> before = entriesOf(list);
        const SubtitleEntry entry = span(c.start, c.finish, "new");

        const InsertResult result = list.insertInTimeOrder(entry);

        if (c.index == refused) {
            EXPECT_EQ(result, InsertResult::Overlap);
            EXPECT_EQ(entriesOf(list), before);
        } else {
            EXPECT_EQ(result, InsertResult::Accepted);
            std::vector<SubtitleEntry> expected = before;
            expected.insert(expected.begin() + c.index, entry);
            EXPECT_EQ(entriesOf(list), expected);
        }
    }
}

// The message carries the index that was looked up: first() asks for 0, and last() asks for count
// - 1, which is -1 on an empty list. insert() takes one index more than at(), since the count
// itself means appending, so 1 is refused on an empty list and 3 on a list of two.
TEST(EntryList, WrongIndexesRaiseTheIndexThatWasAsked) {
    const auto outOfBounds = [](int index) {
        return ThrowsMessage<ListIndexError>(
            StrEq("List index out of bounds (" + std::to_string(index) + ")"));
    };

    EntryList empty;
    EXPECT_THAT([&] { empty.at(0); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.first(); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.last(); }, outOfBounds(-1));
    EXPECT_THAT([&] { empty.removeAt(0); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.insert(1, span(1, 2)); }, outOfBounds(1));
    EXPECT_EQ(empty.count(), 0);

    EntryList two;
    fill(two, {{1, 2}, {3, 4}});
    // Compared after the failing calls, which must throw before they change anything.
    const std::vector<SubtitleEntry> before = entriesOf(two);
    EXPECT_THAT([&] { two.at(-1); }, outOfBounds(-1));
    EXPECT_THAT([&] { two.at(2); }, outOfBounds(2));
    EXPECT_THAT([&] { two.removeAt(2); }, outOfBounds(2));
    EXPECT_THAT([&] { two.removeAt(-1); }, outOfBounds(-1));
    EXPECT_THAT([&] { two.insert(3, span(9, 10)); }, outOfBounds(3));
    EXPECT_THAT([&] { two.insert(-1, span(9, 10)); }, outOfBounds(-1));
    EXPECT_EQ(entriesOf(two), before);
}

TEST(EntryList, InsertAndRemoveShiftTheEntriesBehind) {
    EntryList list;
    list.insert(0, span(3, 4, "b"));
    list.insert(0, span(1, 2, "a"));
    list.insert(2, span(5, 6, "c")); // the index count appends
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.first().firstLine.view(), "a");
    EXPECT_EQ(list.at(1).firstLine.view(), "b");
    EXPECT_EQ(list.last().firstLine.view(), "c");

    list.removeAt(1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).firstLine.view(), "a");
    EXPECT_EQ(list.at(1).firstLine.view(), "c");

    list.removeAt(0);
    list.removeAt(0);
    EXPECT_EQ(list.count(), 0);

    // The list was just emptied by removals and is filled again, so clear() is checked on entries
    // that were added after that.
    fill(list, {{1, 2}, {3, 4}});
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(EntryList, HoldsCopiesThatLaterChangesDoNotReach) {
    EntryList list;
    SubtitleEntry pending = span(1, 2, "first line");
    pending.secondLine = "second line";
    ASSERT_EQ(list.insertInTimeOrder(pending), InsertResult::Accepted);
    // The same span a second time, which insertInTimeOrder would refuse as an overlap. It gives
    // two equal entries that came in by different ways, and the loop below checks both.
    list.append(pending);

    pending.firstLine = "changed";
    pending.secondLine = "";
    pending.startDigits = digitsFromSeconds(7);
    pending.startSeconds = 7;

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i).firstLine.view(), "first line");
        EXPECT_EQ(list.at(i).secondLine.view(), "second line");
        EXPECT_EQ(timeText(list.at(i).startDigits), "00:00:01:000");
        EXPECT_EQ(list.at(i).startSeconds, 1);
    }

    // A copied record owns its texts too.
    SubtitleEntry copy = list.at(0);
    copy.firstLine = "other";
    SubtitleEntry assigned;
    // Assigns to an existing entry, where the copy above was constructed: both ways must give the
    // entry texts of its own.
    assigned = list.at(0);
    assigned.secondLine = "other";
    EXPECT_EQ(list.at(0).firstLine.view(), "first line");
    EXPECT_EQ(list.at(0).secondLine.view(), "second line");
    EXPECT_EQ(assigned.firstLine.view(), "first line");
}

// Thousands of entries span several of the list's blocks; places near both ends, the middle and
// the block edges are where moving the shorter side can go wrong.
TEST(EntryList, InsertAndRemoveAnywhereInALongList) {
    // The text of an entry is its number, and so is its start. The comparison can thus tell
    // whether the text and the times of an entry moved together.
    constexpr int n = 5000;
    EntryList list;
    std::vector<std::string> model;
    for (int i = 0; i < n; ++i) {
        model.push_back(std::to_string(i));
        list.append(span(i, i + 0.5, model.back()));
    }
    // Gives one yes or no, so a fault does not print thousands of failures. The counts are
    // compared first, which keeps the indexes into the model in range.
    const auto sameAsModel = [&] {
        if (list.count() != static_cast<int>(model.size()))
            return false;
        for (int i = 0; i < list.count(); ++i) {
            if (list.at(i).firstLine.view() != model[static_cast<std::size_t>(i)] ||
                list.at(i).startSeconds != std::stod(model[static_cast<std::size_t>(i)]))
                return false;
        }
        return true;
    };

    // New entries are numbered on from 5000, so no name appears twice and a misplaced entry cannot
    // pass for another.
    int added = n;
    // A round adds one entry and removes one, so the list is back at n entries when the next
    // begins and index n is valid as the place behind the last.
    for (const int index :
         {0, 1, n / 2 - 1, n / 2, n / 2 + 1, 2047, 2048, 2049, 4095, 4096, n - 1, n, 0, 0, 2048}) {
        SCOPED_TRACE(testing::Message() << "at " << index);
        const std::string name = std::to_string(added++);
        list.insert(index, span(std::stod(name), std::stod(name) + 0.5, name));
        model.insert(model.begin() + index, name);
        ASSERT_TRUE(sameAsModel()) << "after inserting";
        // Removes the neighbour in front of the new entry, or the one behind it at index 0, so the
        // new entry stays for the later rounds. An insertion at 2048 is followed by a removal at
        // 2047.
        list.removeAt(index == 0 ? 1 : index - 1);
        model.erase(model.begin() + (index == 0 ? 1 : index - 1));
        ASSERT_TRUE(sameAsModel()) << "after removing";
    }
    // Down to nothing from the front and the back alike.
    while (list.count() > 0) {
        // An even count removes the last entry and an odd count the first: 5000 entries lose index
        // 4999, then 4999 entries lose index 0.
        const int index = list.count() % 2 ? 0 : list.count() - 1;
        list.removeAt(index);
        model.erase(model.begin() + index);
    }
    EXPECT_TRUE(sameAsModel());
    list.append(span(1, 2, "again"));
    EXPECT_EQ(list.at(0).firstLine.view(), "again");
}

TEST(EntryList, TextsOfEveryLengthOutliveTheListTheyWereCopiedFrom) {
    // 7 and 256 have no common factor, so the bytes run through all 256 values. Zero bytes are
    // among them, which a text that relied on a terminator would be cut at.
    std::string bytes;
    for (int i = 0; i < 100'000; ++i)
        bytes += static_cast<char>(i * 7 % 256);
    // Lengths around where the size moves out of the entry, and one past a block's quarter.
    std::vector<std::string> texts;
    for (const std::size_t length : {0, 1, 126, 127, 128, 20'000, 100'000})
        texts.push_back(bytes.substr(0, length));

    std::vector<SubtitleEntry> copies;
    {
        EntryList list;
        // Inserting at the front turns the order round, so texts[i] ends up at size - 1 - i, which
        // is the index the next loop reads.
        for (std::size_t i = 0; i < texts.size(); ++i)
            list.insert(0, span(1, 2, texts[i]));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SubtitleEntry entry = list.at(static_cast<int>(texts.size() - 1 - i));
            entry.secondLine = entry.firstLine;
            // The new value is a view into the text being replaced, so the assignment must not
            // destroy its source before it has taken the bytes. With 127 bytes the cut is at 63
            // and 64 bytes remain.
            entry.secondLine =
                entry.secondLine.view().substr(entry.secondLine.size() / 2); // from its own bytes
            copies.push_back(entry);
        }
        // Removes, clears, adds new bytes and then lets the list go out of scope. The copies are
        // compared only after that, so one that still pointed into the list would not be valid.
        list.removeAt(3);
        list.clear();
        list.append(span(3, 4, std::string(300, 'x')));
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "length " << texts[i].size());
        EXPECT_EQ(copies[i].firstLine.view(), texts[i]);
        EXPECT_EQ(copies[i].secondLine.view(),
                  std::string_view(texts[i]).substr(texts[i].size() / 2));
    }
}

// Far more bytes removed than kept makes the list move its texts to fresh blocks.
TEST(EntryList, TextsStayRightWhenRemovalsAndChangesLeaveMostBytesUnused) {
    EntryList list;
    // A thousand times one letter, changing from entry to entry, so a text taken from a neighbour
    // is noticed.
    const auto textOf = [](int i) { return std::string(1000, static_cast<char>('a' + i % 26)); };
    for (int i = 0; i < 3000; ++i)
        list.append(span(i, i + 0.5, textOf(i)));
    const SubtitleEntry copied = list.at(2999);

    // Goes from the back, so the indexes still to come do not shift, and removes i before i - 1
    // for the same reason. The pairs are 2998 and 2997, then 2995 and 2994, down to 1 and 0. What
    // stays is 2, 5, 8 and so on up to 2999, so entry i then holds textOf(3 * i + 2).
    for (int i = 2998; i >= 0; i -= 3) {
        list.removeAt(i);
        list.removeAt(i - 1);
    }
    ASSERT_EQ(list.count(), 1000);
    for (int i = 0; i < list.count(); ++i)
        ASSERT_EQ(list.at(i).firstLine.view(), textOf(3 * i + 2)) << "entry " << i;

    // Texts given in a change are taken into the list like any other.
    list.update([](EntryList::Entries& entries) {
        // Takes the second lines from first lines that are still in the list, so this loop must
        // finish with an entry before its first line is overwritten below. The length grows from
        // 500 and stops at the 1000 bytes there are, from entry 500 on.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].secondLine = entries[i].firstLine.view().substr(0, 500 + i);
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].firstLine = std::to_string(i);
    });
    for (int i = 0; i < list.count(); ++i) {
        ASSERT_EQ(list.at(i).firstLine.view(), std::to_string(i)) << "entry " << i;
        ASSERT_EQ(list.at(i).secondLine.view(), textOf(3 * i + 2).substr(0, 500 + i))
            << "entry " << i;
    }
    // Copied out before the removals, so it must not depend on where the list keeps its texts now.
    EXPECT_EQ(copied.firstLine.view(), textOf(2999));
}
