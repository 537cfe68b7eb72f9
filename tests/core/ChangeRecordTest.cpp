// Taking a command's changes back and making them again, and replacing an entry in place.
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Everything a change may touch: each entry with its digits exactly as stored, the character set
// and whether the document counts as opened.
struct State {
    std::vector<SubtitleEntry> entries;
    std::string charset;
    bool opened = false;

    static State of(const SubtitleDocument& document) {
        // The entries are left empty here and copied one by one below, so a State stays as it was
        // while the document goes on changing.
        State state{{}, document.charset().name(), document.isOpened()};
        for (const SubtitleEntry& entry : document.entries())
            state.entries.push_back(entry);
        return state;
    }
    friend bool operator==(const State&, const State&) = default;
};

// GoogleTest finds this by argument-dependent lookup, which is why it stands in the same namespace
// as State. Without it, a failed comparison would not show the entries in a readable form.
void PrintTo(const State& state, std::ostream* out) {
    *out << state.charset << (state.opened ? " opened" : "") << ' '
         << testing::PrintToString(state.entries);
}

// Counts what listeners would show: rows that match the list after every call.
class Mirror : public DocumentListener {
public:
    explicit Mirror(const SubtitleDocument& document) : m_document(document) {}
    // Starts at 0 whatever the document holds, so it must be set to the document's count before
    // the first call arrives.
    int rows = 0;
    void entriesInserted(int first, int last) override {
        // The document must already hold the new rows when it calls: with 3 rows known, an
        // insertion from 3 to 4 has to find a count of 5. The row number is then taken from the
        // document, so one wrong call does not make every later one fail too.
        EXPECT_EQ(m_document.count(), rows + last - first + 1);
        rows = m_document.count();
    }
    void entriesRemoved(int first, int last) override {
        // Here too the list must have changed before the call: removing rows 1 to 1 out of 3 has
        // to find 2 left.
        EXPECT_EQ(m_document.count(), rows - (last - first + 1));
        rows = m_document.count();
    }
    void entriesCleared(const std::shared_ptr<const FormerEntries>&) override {
        EXPECT_EQ(m_document.count(), 0);
        rows = 0;
    }

private:
    const SubtitleDocument& m_document;
};

// The entries run from 1 to 2 s, 3 to 4 s and 5 to 6 s. The commands below depend on the gaps: an
// entry from 2.5 to 2.9 s fits between the first two, and one ending at 0.5 s goes before them
// all.
const char* const kFile = "1\r\n00:00:01:000 --> 00:00:02:000\r\none\r\n\r\n"
                          "2\r\n00:00:03:000 --> 00:00:04:000\r\ntwo\r\nlines\r\n\r\n"
                          // Short and blank fields read as numbers; a shift rewrites them.
                          "3\r\n00: 0:05:000 --> 00:00: 6:000\r\nthree\r\n\r\n";

// A Latin-2 file, so that undoing its opening must also give back UTF-8.
const char* const kLatin2 =
    "1\r\n00:00:10:000 --> 00:00:11:000\r\n\xf5r\xfclt \xe1rv\xedzt\xfbr\xf5 "
    "t\xfck\xf6rf\xfar\xf3g\xe9p \xe9s \xf5\xfb\r\n\r\n";

} // namespace

// Each command runs on a freshly read document, and the whole state is compared before it, after
// it, and after undoing and redoing it. A new kind of change to the document can be covered by
// adding a row to `cases`.
TEST(ChangeRecord, UndoGivesBackTheStateBeforeAndRedoTheStateAfter) {
    TempFolder dir;
    const std::string file = dir.write("file.srt", kFile);
    const std::string latin2 = dir.write("latin2.srt", kLatin2);
    const std::string later = dir.write("later.srt", "1\r\n00:01:00:000 --> 00:01:01:000\r\n"
                                                     "four\r\n\r\n2\r\n00:01:02:000 --> "
                                                     "00:01:03:000\r\nfive\r\n\r\n");
    // The first entry is well formed and the second has "bad" where its times belong, so reading
    // fails only after it has begun.
    const std::string broken = dir.write("broken.srt", "1\r\n00:02:00:000 --> 00:02:01:000\r\n"
                                                       "six\r\n\r\n2\r\nbad\r\n");
    const struct {
        const char* name;
        std::function<void(SubtitleDocument&)> command;
    } cases[] = {
        {"add", [](SubtitleDocument& d) { d.addEntry("00:00:02:500", "00:00:02:900", "x", "y"); }},
        {"add first",
         [](SubtitleDocument& d) { d.addEntry("00:00:00:000", "00:00:00:500", "x", ""); }},
        {"remove", [](SubtitleDocument& d) { d.removeEntry(1); }},
        {"retime",
         [](SubtitleDocument& d) {
             d.retimeEntry(2, digitsFromTypedText("00:00:04:500"),
                           digitsFromTypedText("00:00:09:000"));
         }},
        {"replace in place",
         [](SubtitleDocument& d) { d.replaceEntry(1, "00:00:02:500", "00:00:04:500", "2", ""); }},
        {"replace moving it",
         [](SubtitleDocument& d) { d.replaceEntry(0, "00:00:07:000", "00:00:08:000", "1", ""); }},
        {"open", [&](SubtitleDocument& d) { d.startNewList(), d.readFile(latin2); }},
        {"open failing half way",
         [&](SubtitleDocument& d) {
             d.startNewList();
             // The exception is caught inside the command, so the recording is still stopped
             // normally. The record must then take back what had changed before the failure, the
             // emptied list included.
             EXPECT_THROW(d.readFile(broken), IntegerConversionError);
         }},
        {"import",
         [](SubtitleDocument& d) {
             d.takeImported({makeEntry("00:00:00:001", "00:00:00:002", "imported")});
         }},
        {"append", [&](SubtitleDocument& d) { d.appendFile(later); }},
        {"append failing half way",
         [&](SubtitleDocument& d) { EXPECT_THROW(d.appendFile(broken), IntegerConversionError); }},
        {"retime many, one of them written in short fields",
         [](SubtitleDocument& d) {
             // Entry 2 is the one whose times have blank fields. State compares the stored digits,
             // so undo has to give back the digits as they were read; working them out anew from
             // the seconds would not pass.
             d.retimeEntries(std::vector<NewTimes>{{0, 500, 900}, {2, 5500, 7000}});
         }},
        {"shift",
         [](SubtitleDocument& d) {
             d.setShiftAmount({"01", "00", "00", "250", true});
             d.shiftEntries();
         }},
        {"shift back",
         [](SubtitleDocument& d) {
             d.setShiftAmount({"0", "0", "0", "999", false});
             d.shiftEntries();
         }},
        {"texts replaced, a second line added and one taken away",
         [](SubtitleDocument& d) {
             // Covers a second line gained (entry 0), both lines emptied (entry 1) and a first
             // line left the same while a second is added (entry 2).
             d.replaceTexts({{0, "ONE", "and more"}, {1, "", ""}, {2, "three", "x"}});
         }},
        {"texts replaced, then an entry removed",
         [](SubtitleDocument& d) {
             // Two changes in one record, where the order of undoing matters. Removing entry 0
             // moves the changed text from index 1 to 0, so the removal must be undone first;
             // otherwise index 1 would mean the entry "three".
             d.replaceTexts({{1, "two\xf5", "lines"}});
             d.removeEntry(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SubtitleDocument document;
        document.startNewList();
        document.readFile(file);
        Mirror mirror(document);
        // Set before the mirror is added as a listener, since its checks compare each change with
        // the rows known so far.
        mirror.rows = document.count();
        document.addListener(mirror);
        const State before = State::of(document);

        // Recording starts only after the file is read, so undo goes back to the opened file and
        // not to an empty document.
        document.startRecording();
        c.command(document);
        ChangeRecord record = document.stopRecording();
        const State after = State::of(document);
        // If the command had done nothing, the rounds below would pass without testing anything.
        ASSERT_NE(after, before);
        ASSERT_FALSE(record.empty());

        // The second round shows that undo and redo leave the record fit to be used again.
        for (int round = 0; round < 2; ++round) {
            record.undo(document);
            EXPECT_EQ(State::of(document), before);
            record.redo(document);
            EXPECT_EQ(State::of(document), after);
        }
        // The mirror was listening during undo and redo too, so they must have announced their
        // changes as correctly as the command did.
        EXPECT_EQ(mirror.rows, document.count());
        // The mirror is declared after the document and so destroyed before it; it is taken off
        // while both still exist.
        document.removeListener(mirror);
    }
}

TEST(ChangeRecord, RecordsNothingForRefusalsAndWhenNotAsked) {
    SubtitleDocument document;
    document.appendEntry(makeEntry("00:00:01:000", "00:00:02:000", "a"));
    document.startRecording();
    // 1.5 to 3 s runs into the entry from 1 to 2 s, and the next call has its finish before its
    // start. Both are refused by their return value, not by an exception, and must leave the
    // record empty.
    EXPECT_EQ(document.addEntry("00:00:01:500", "00:00:03:000", "b", ""), AddOutcome::Overlap);
    EXPECT_EQ(document.addEntry("00:00:05:000", "00:00:04:000", "b", ""),
              AddOutcome::StartNotBeforeFinish);
    EXPECT_TRUE(document.stopRecording().empty());

    // A record taken back leaves nothing recorded behind it.
    document.addEntry("00:00:03:000", "00:00:04:000", "b", "");
    // No recording was started for this last entry, so stopping gives an empty record although the
    // list did change.
    EXPECT_TRUE(document.stopRecording().empty());
}

TEST(ChangeRecord, ReplacingIgnoresOnlyTheReplacedEntry) {
    SubtitleDocument document;
    for (const char* start : {"00:00:01:000", "00:00:03:000", "00:00:05:000"}) {
        SubtitleEntry entry = makeEntry(start, start, start);
        // Each entry is made with its finish equal to its start and then lengthened to one second:
        // 1 to 2 s, 3 to 4 s and 5 to 6 s. Seconds and digits are both set so that they agree.
        entry.finishSeconds = entry.startSeconds + 1;
        entry.finishDigits = digitsFromSeconds(entry.finishSeconds);
        document.appendEntry(entry);
    }
    const auto firstLines = [&] {
        std::vector<std::string> lines;
        for (const SubtitleEntry& entry : document.entries())
            lines.emplace_back(entry.firstLine.view());
        return lines;
    };

    // Wider over its own old interval, and touching neither neighbour.
    EXPECT_EQ(document.replaceEntry(1, "00:00:02:500", "00:00:04:500", "wide", "two"),
              AddOutcome::Added);
    EXPECT_EQ(document.entryAt(1).secondLine, "two");
    // Meeting a neighbour is still an overlap, and changes nothing.
    EXPECT_EQ(document.replaceEntry(1, "00:00:04:500", "00:00:05:500", "x", ""),
              AddOutcome::Overlap);
    EXPECT_THAT(firstLines(), ElementsAre("00:00:01:000", "wide", "00:00:05:000"));
    // Moved past its neighbour, it goes to its own place in time.
    EXPECT_EQ(document.replaceEntry(0, "00:00:09:000", "00:00:10:000", "moved", ""),
              AddOutcome::Added);
    EXPECT_THAT(firstLines(), ElementsAre("wide", "00:00:05:000", "moved"));
    // Add's checks, in Add's order, after the row.
    EXPECT_EQ(document.replaceEntry(0, "00:00:09:000", "00:00:08:000", "x", ""),
              AddOutcome::StartNotBeforeFinish);
    // Both the row and the start are wrong here, and the row's error wins: rows 0 to 2 exist. The
    // next call has a valid row, so the same "bad" start is what fails.
    EXPECT_THROW(document.replaceEntry(3, "bad", "00:00:08:000", "x", ""), ListIndexError);
    EXPECT_THROW(document.replaceEntry(0, "bad", "00:00:08:000", "x", ""), IntegerConversionError);
    EXPECT_THAT(firstLines(), ElementsAre("wide", "00:00:05:000", "moved"));
}

TEST(ChangeRecord, ReplacingTextsNamingNoEntryChangesNothing) {
    SubtitleDocument document;
    document.startNewList();
    document.appendEntry(makeEntry("00:00:01:000", "00:00:02:000", "one"));
    document.startRecording();
    // The first replacement is valid and the second names a row that does not exist. Entry 0 must
    // still read "one" afterwards, so a bad index anywhere in the batch has to stop all of it.
    EXPECT_THROW(document.replaceTexts({{0, "changed", ""}, {1, "none", ""}}), ListIndexError);
    EXPECT_TRUE(document.stopRecording().empty());
    EXPECT_EQ(document.entryAt(0).firstLine, "one");
}

TEST(ChangeRecord, KeepsNoMoreMemoryThanTheEntriesItHolds) {
    SubtitleDocument document;
    document.startNewList();
    std::vector<SubtitleEntry> entries;
    for (int i = 0; i < 10000; ++i)
        entries.push_back(makeEntry(timeText(digitsFromSeconds(i)),
                                    timeText(digitsFromSeconds(i + 0.5)), "a line of text"));
    document.takeImported(entries);
    // Measured before the list is emptied, as the size that the record of the emptying is compared
    // with.
    const std::size_t list = document.entries().footprint();

    document.startRecording();
    document.startNewList();
    ChangeRecord open = document.stopRecording();
    // The record must hold the former entries, so it cannot be smaller than the list was. The
    // upper limit leaves 1024 bytes to spare, far too little for a second copy of 10000 entries.
    EXPECT_GE(open.bytes(), list);
    EXPECT_LE(open.bytes(), list + 1024);

    document.startRecording();
    // The list is empty by now, so the entry overlaps nothing, and its record has to stay small.
    document.addEntry("00:00:01:000", "00:00:02:000", "x", "");
    EXPECT_LT(document.stopRecording().bytes(), 1024u);

    // Every entry retimed: the times before and after, not the entries.
    std::vector<NewTimes> later;
    for (int i = 0; i < document.count(); ++i)
        later.push_back({i, i * 1000 + 100, i * 1000 + 700});
    document.startRecording();
    document.retimeEntries(later);
    EXPECT_LE(document.stopRecording().bytes(), later.size() * 20 + 1024);
    // Each entry's old lines, its index and two ends: no copies of whole entries.
    SubtitleDocument replaced;
    replaced.takeImported(entries);
    std::vector<TextReplacement> replacements;
    for (int i = 0; i < 10000; ++i)
        replacements.push_back({i, "another line", ""});
    replaced.startRecording();
    replaced.replaceTexts(replacements);
    // The old line takes 15 bytes with its terminator. With a 4-byte int and 8-byte sizes that
    // allows 15 + 4 + 16 = 35 bytes for each entry, or 351024 in all with the 1024 to spare.
    EXPECT_LE(replaced.stopRecording().bytes(),
              10000 * (sizeof("a line of text") + sizeof(int) + 2 * sizeof(std::size_t)) + 1024);
}
