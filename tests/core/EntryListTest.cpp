#include "EntryList.h"
#include "Errors.h"
#include "TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Only the seconds take part in the insertion rule; the text names the entry.
Ttablazatelem span(double start, double finish, std::string_view name = "") {
    Ttablazatelem entry;
    entry.StartTime = SecondsToDigits(start);
    entry.FinishTime = SecondsToDigits(finish);
    entry.StartSec = start;
    entry.FinishSec = finish;
    entry.Text = name;
    return entry;
}

std::vector<Ttablazatelem> entriesOf(const TEntryList& list) {
    return {list.begin(), list.end()};
}

void fill(TEntryList& list, const std::vector<std::pair<double, double>>& spans) {
    for (const auto& [start, finish] : spans)
        list.append(span(start, finish, "old"));
}

} // namespace

TEST(InsertEntry, AcceptsAnEntryOnlyWhereItFitsInAGap) {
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
        TEntryList list;
        fill(list, c.list);
        SCOPED_TRACE(testing::Message()
                     << c.list.size() << " entries, new " << c.start << " to " << c.finish);
        const std::vector<Ttablazatelem> before = entriesOf(list);
        const Ttablazatelem entry = span(c.start, c.finish, "new");

        const InsertResult result = list.InsertEntry(entry);

        if (c.index == refused) {
            EXPECT_EQ(result, InsertResult::Overlap);
            EXPECT_EQ(entriesOf(list), before);
        } else {
            EXPECT_EQ(result, InsertResult::Accepted);
            std::vector<Ttablazatelem> expected = before;
            expected.insert(expected.begin() + c.index, entry);
            EXPECT_EQ(entriesOf(list), expected);
        }
    }
}

TEST(EntryList, WrongIndexesRaiseTheIndexThatWasAsked) {
    const auto outOfBounds = [](int index) {
        return ThrowsMessage<ListIndexError>(
            StrEq("List index out of bounds (" + std::to_string(index) + ")"));
    };

    TEntryList empty;
    EXPECT_THAT([&] { empty.at(0); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.first(); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.last(); }, outOfBounds(-1));
    EXPECT_THAT([&] { empty.RemoveEntry(0); }, outOfBounds(0));
    EXPECT_THAT([&] { empty.insert(1, span(1, 2)); }, outOfBounds(1));
    EXPECT_EQ(empty.count(), 0);

    TEntryList two;
    fill(two, {{1, 2}, {3, 4}});
    const std::vector<Ttablazatelem> before = entriesOf(two);
    EXPECT_THAT([&] { two.at(-1); }, outOfBounds(-1));
    EXPECT_THAT([&] { two.at(2); }, outOfBounds(2));
    EXPECT_THAT([&] { two.RemoveEntry(2); }, outOfBounds(2));
    EXPECT_THAT([&] { two.RemoveEntry(-1); }, outOfBounds(-1));
    EXPECT_THAT([&] { two.insert(3, span(9, 10)); }, outOfBounds(3));
    EXPECT_THAT([&] { two.insert(-1, span(9, 10)); }, outOfBounds(-1));
    EXPECT_EQ(entriesOf(two), before);
}

TEST(EntryList, InsertAndRemoveShiftTheEntriesBehind) {
    TEntryList list;
    list.insert(0, span(3, 4, "b"));
    list.insert(0, span(1, 2, "a"));
    list.insert(2, span(5, 6, "c")); // the index count appends
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.first().Text.view(), "a");
    EXPECT_EQ(list.at(1).Text.view(), "b");
    EXPECT_EQ(list.last().Text.view(), "c");

    list.RemoveEntry(1);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0).Text.view(), "a");
    EXPECT_EQ(list.at(1).Text.view(), "c");

    list.RemoveEntry(0);
    list.RemoveEntry(0);
    EXPECT_EQ(list.count(), 0);

    fill(list, {{1, 2}, {3, 4}});
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(EntryList, HoldsCopiesThatLaterChangesDoNotReach) {
    TEntryList list;
    Ttablazatelem pending = span(1, 2, "first line");
    pending.Text2 = "second line";
    ASSERT_EQ(list.InsertEntry(pending), InsertResult::Accepted);
    list.append(pending);

    pending.Text = "changed";
    pending.Text2 = "";
    pending.StartTime = SecondsToDigits(7);
    pending.StartSec = 7;

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.at(i).Text.view(), "first line");
        EXPECT_EQ(list.at(i).Text2.view(), "second line");
        EXPECT_EQ(DigitsToText(list.at(i).StartTime), "00:00:01:000");
        EXPECT_EQ(list.at(i).StartSec, 1);
    }

    // A copied record owns its texts too.
    Ttablazatelem copy = list.at(0);
    copy.Text = "other";
    Ttablazatelem assigned;
    assigned = list.at(0);
    assigned.Text2 = "other";
    EXPECT_EQ(list.at(0).Text.view(), "first line");
    EXPECT_EQ(list.at(0).Text2.view(), "second line");
    EXPECT_EQ(assigned.Text.view(), "first line");
}
