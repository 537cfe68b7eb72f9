// The document's commands, their outcomes and what its listeners are told.
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Every call as "what first-last", and what it could read of the list at that moment.
class Recorder : public DocumentListener {
public:
    // The document is held by reference and must outlive the recorder. The tests declare the
    // recorder second, so it is destroyed first, and they take it off the document before that.
    explicit Recorder(const SubtitleDocument& document) : m_document(document) {}

    std::vector<std::string> calls;
    std::shared_ptr<const FormerEntries> former;

    void entriesInserted(int first, int last) override { record("inserted", first, last); }
    void entriesChanged(int first, int last) override { record("changed", first, last); }
    // The count is still the old one here: removing the first of two entries records "about to
    // remove a 0-0 of 2" and then "removed 0-0 of 1".
    void entriesAboutToBeRemoved(int first, int last) override {
        // Still there to be read.
        record("about to remove " + std::string(m_document.entryAt(first).firstLine.view()), first,
               last);
    }
    void entriesRemoved(int first, int last) override { record("removed", first, last); }
    void entriesAboutToBeCleared() override {
        calls.push_back("about to clear " + std::to_string(m_document.count()));
    }
    void entriesCleared(const std::shared_ptr<const FormerEntries>& entries) override {
        calls.push_back("cleared " + std::to_string(m_document.count()));
        former = entries;
    }

private:
    // Both ends of the range belong to it and count from 0, and the total is read during the call:
    // two entries read into an empty list give "inserted 0-1 of 2".
    void record(const std::string& what, int first, int last) {
        calls.push_back(what + " " + std::to_string(first) + "-" + std::to_string(last) + " of " +
                        std::to_string(m_document.count()));
    }
    const SubtitleDocument& m_document;
};

// Copies each text into a string of its own, so the result does not depend on the list staying as
// it was. The bytes are in the document's set, not turned into UTF-8.
std::vector<std::string> firstLines(const SubtitleDocument& document) {
    std::vector<std::string> lines;
    for (const SubtitleEntry& entry : document.entries())
        lines.emplace_back(entry.firstLine.view());
    return lines;
}

} // namespace

TEST(Document, AddSaysHowItWentAndTellsWhereTheEntryWent) {
    SubtitleDocument document;
    Recorder recorder(document);
    document.addListener(recorder);
    struct Case {
        const char *start, *finish, *text;
        AddOutcome outcome;
    } const cases[] = {
        {"00:00:05:000", "00:00:06:000", "b", AddOutcome::Added},
        {"00:00:01:000", "00:00:02:000", "a", AddOutcome::Added},
        {"00:00:03:000", "00:00:03:000", "empty", AddOutcome::StartNotBeforeFinish},
        {"00:00:04:000", "00:00:03:000", "backwards", AddOutcome::StartNotBeforeFinish},
        {"00:00:05:500", "00:00:07:000", "inside", AddOutcome::Overlap},
        {"00:00:08:000", "00:00:09:000", "€ in UTF-8", AddOutcome::Added},
    };
    // The rows build on one another: "a" starts before "b" and so goes in at 0, and "inside" is
    // refused because its start of 5.5 s falls between 5 and 6, the times of "b".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(document.addEntry(c.start, c.finish, c.text, ""), c.outcome);
    }
    EXPECT_THAT(firstLines(document), ElementsAre("a", "b", "€ in UTF-8"));
    // Three calls for six rows: a refused entry tells the listeners nothing.
    EXPECT_THAT(recorder.calls,
                ElementsAre("inserted 0-0 of 1", "inserted 0-0 of 2", "inserted 2-2 of 3"));
    // The entry being composed holds what was typed last, also when it was refused.
    EXPECT_EQ(document.pendingEntry().startSeconds, 8.0);

    // A field that is no number is an error, named as typed; the start comes first.
    EXPECT_THAT([&] { document.addEntry("0:00:05:000", "x", "", ""); },
                ThrowsMessage<IntegerConversionError>(StrEq("'0:' is not a valid integer value")));
    EXPECT_EQ(document.count(), 3);
    document.removeListener(recorder);
}

TEST(Document, LinesTakeTheListsCharacterSetOrAreRefused) {
    TempFolder dir;
    SubtitleDocument document;
    document.startNewList();
    document.readFile(dir.write("fr.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\nJe suis "
                                          "all\xE9 \xE0 la plage avec mon fr\xE8re, c'\xE9tait "
                                          "tr\xE8s beau.\r\n"));
    ASSERT_EQ(document.charset().name(), "WINDOWS-1252");
    EXPECT_EQ(document.addEntry("00:00:03:000", "00:00:04:000", "été €", ""), AddOutcome::Added);
    // In windows-1252 é becomes 0xE9 and € becomes 0x80, one byte each, while ő has no place there
    // and the next entry is refused.
    EXPECT_EQ(document.entryAt(1).firstLine, "\xE9t\xE9 \x80");
    EXPECT_EQ(document.addEntry("00:00:05:000", "00:00:06:000", "ő", ""), AddOutcome::NotInCharset);
    EXPECT_EQ(document.count(), 2);

    // A new list starts over in UTF-8.
    document.startNewList();
    EXPECT_TRUE(document.charset().isUtf8());
    EXPECT_EQ(document.addEntry("00:00:05:000", "00:00:06:000", "жук", ""), AddOutcome::Added);
}

// The program reads the environment once, at start-up: a document keeps what it was given.
TEST(Document, FilesTakeTheCharacterSetTheDocumentWasMadeToFallBackOn) {
    TempFolder dir;
    CharsetFallback fallback;
    fallback.chosen = TextCharset::named("windows-1250");
    SubtitleDocument document(fallback);
    // Set after the document is made, so a document that read the environment at each file would
    // come out as ISO-8859-5. If setenv failed, the check at the end would prove nothing, hence
    // the ASSERT.
    ASSERT_EQ(::setenv("VANTREL_CHARSET", "iso-8859-5", 1), 0);
    document.startNewList();
    // 0x80 and 0x81 cannot begin a character in UTF-8, so the file needs another set.
    document.readFile(dir.write("x.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\n\x80\x81\r\n"));
    ::unsetenv("VANTREL_CHARSET");
    EXPECT_EQ(document.charset().name(), "WINDOWS-1250");
}

TEST(Document, RemovalTellsBeforeAndAfterAndAWrongIndexTellsNothing) {
    SubtitleDocument document;
    Recorder recorder(document);
    document.addListener(recorder);
    // An empty list answers with an outcome even for index 5. Once there are entries, an index
    // past them throws: with two entries, 2 is the first such index.
    EXPECT_EQ(document.removeEntry(5), RemoveOutcome::ListWasEmpty);
    document.appendEntry(makeEntry("00:00:01:000", "00:00:02:000", "a"));
    document.appendEntry(makeEntry("00:00:03:000", "00:00:04:000", "b"));
    recorder.calls.clear();

    EXPECT_THAT([&] { document.removeEntry(2); },
                ThrowsMessage<ListIndexError>(StrEq("List index out of bounds (2)")));
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(document.removeEntry(0), RemoveOutcome::Removed);
    EXPECT_THAT(recorder.calls, ElementsAre("about to remove a 0-0 of 2", "removed 0-0 of 1"));
    EXPECT_THAT(firstLines(document), ElementsAre("b"));
    document.removeListener(recorder);
}

// The former entries go to the listeners whole, in their set, and only they keep them.
TEST(Document, ANewListHandsTheFormerEntriesToItsListeners) {
    SubtitleDocument document;
    Recorder recorder(document);
    document.addListener(recorder);
    EXPECT_FALSE(document.isOpened());
    document.appendEntry(makeEntry("00:00:01:000", "00:00:02:000", "kept"));
    recorder.calls.clear();

    document.startNewList();
    EXPECT_TRUE(document.isOpened());
    EXPECT_THAT(recorder.calls, ElementsAre("about to clear 1", "cleared 0"));
    ASSERT_TRUE(recorder.former);
    ASSERT_EQ(recorder.former->entries.count(), 1);
    EXPECT_EQ(recorder.former->entries.at(0).firstLine, "kept");
    EXPECT_TRUE(recorder.former->charset.isUtf8());
    // A count of 1 means the recorder holds the only share: the document kept none for itself.
    EXPECT_EQ(recorder.former.use_count(), 1);
    document.removeListener(recorder);
}

TEST(Document, ReadingsTellOfWhatTheyAddedAlsoWhenTheyFail) {
    TempFolder dir;
    SubtitleDocument document;
    Recorder recorder(document);
    document.addListener(recorder);
    // Its third line is one more than an entry holds, which is what lastReadSkippedLines reports
    // after the first reading. The next file has no such block, and the answer goes back to false.
    const std::string block1 = "1\r\n00:00:01:000 --> 00:00:02:000\r\none\r\na\r\nthird\r\n\r\n";
    const std::string block2 = "2\r\n00:00:03:000 --> 00:00:04:000\r\ntwo\r\n\r\n";

    document.startNewList();
    document.readFile(dir.write("two.srt", block1 + block2));
    EXPECT_TRUE(document.lastReadSkippedLines());
    // "late" starts at 4.5 s, before "three" at 5 s, and is kept all the same: it starts after 4
    // s, where the list ended before this file. It also stays in the file's order and is not
    // sorted by time.
    EXPECT_EQ(document.appendFile(dir.write("more.srt",
                                            "7\r\n00:00:05:000 --> 00:00:06:000\r\nthree\r\n\r\n"
                                            "8\r\n00:00:04:500 --> 00:00:07:000\r\nlate\r\n")),
              AppendOutcome::Appended);
    EXPECT_FALSE(document.lastReadSkippedLines());
    EXPECT_EQ(document.appendFile(dir.write("early.srt",
                                            "9\r\n00:00:07:500 --> 00:00:08:000\r\nfour\r\n\r\n"
                                            "10\r\n00:00:07:200 --> 00:00:09:000\r\nx\r\n")),
              AppendOutcome::Appended);
    EXPECT_EQ(document.appendFile(
                  dir.write("before.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\nno\r\n")),
              AppendOutcome::StoppedAtTimeOrder);
    EXPECT_THAT(
        [&] {
            // The first block is good and stays in the list. The second fails on its time line,
            // whose first two characters, "ba", are taken as a number.
            document.appendFile(dir.write("bad.srt", "1\r\n00:00:10:000 --> 00:00:11:000"
                                                     "\r\nfive\r\n\r\n2\r\nbad\r\n"));
        },
        ThrowsMessage<IntegerConversionError>(StrEq("'ba' is not a valid integer value")));
    EXPECT_THAT(firstLines(document),
                ElementsAre("one", "two", "three", "late", "four", "x", "five"));
    // Each reading that added entries is told in one call, and before.srt, which added nothing,
    // has none. The range 6-6 comes from bad.srt, although that reading ended in an exception.
    EXPECT_THAT(recorder.calls,
                ElementsAre("about to clear 0", "cleared 0", "inserted 0-1 of 2",
                            "inserted 2-3 of 4", "inserted 4-5 of 6", "inserted 6-6 of 7"));
    document.removeListener(recorder);
}

TEST(Document, ShiftStoresTheAmountAndMovesAllOrNothing) {
    SubtitleDocument document;
    Recorder recorder(document);
    document.addListener(recorder);
    document.appendEntry(makeEntry("00:00:01:000", "00:00:02:000", "a"));
    document.appendEntry(makeEntry("00:00:03:000", "00:00:04:000", "b"));
    recorder.calls.clear();

    // Two seconds back would take "a" from 1 s to -1 s. "b" alone could move, from 3 s to 1 s, but
    // shiftEntries throws and no change is told.
    const ShiftAmount back{"0", "0", "2", "0", false};
    document.setShiftAmount(back);
    EXPECT_THROW(document.shiftEntries(), ShiftRangeError);
    EXPECT_EQ(document.shiftAmount(), back);
    EXPECT_EQ(document.entryAt(0).startSeconds, 1.0);
    EXPECT_TRUE(recorder.calls.empty());

    document.setShiftAmount({"0", "0", "1", "500", true});
    document.shiftEntries();
    // 4 s and the 1 s 500 ms of the amount make 5.5 s. One call then covers both entries.
    EXPECT_EQ(timeText(document.entryAt(1).finishDigits), "00:00:05:500");
    EXPECT_THAT(recorder.calls, ElementsAre("changed 0-1 of 2"));
    document.removeListener(recorder);
}

TEST(Document, SavesWhatItHolds) {
    TempFolder dir;
    SubtitleDocument document;
    document.appendEntry(makeEntry("00:00:00:500", "00:00:02:250", "Hello"));
    document.save(dir.file("out.srt"));
    // The entry has no second line, and none is written for it: the one empty line is the end of
    // the block. Milliseconds follow a colon, as in the times given.
    EXPECT_EQ(TempFolder::read(dir.file("out.srt")),
              "1\r\n00:00:00:500 --> 00:00:02:250\r\nHello\r\n\r\n");
}
