// Retiming an entry in place: the neighbours' rule, the order kept, and what listeners are told.
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the calls as text, so that one comparison tests their number, order and range together: a
// change of entry 1 alone reads "changed 1-1".
class ChangeRecorder : public DocumentListener {
public:
    std::vector<std::string> calls;
    void entriesChanged(int first, int last) override {
        calls.push_back("changed " + std::to_string(first) + "-" + std::to_string(last));
    }
};

// Takes a copy of every entry's times in list order, each as start and finish joined by a dash. It
// reads the digits only, so seconds need a test of their own.
std::vector<std::string> times(const SubtitleDocument& document) {
    std::vector<std::string> texts;
    for (const SubtitleEntry& e : document.entries())
        texts.push_back(timeText(e.startDigits) + "-" + timeText(e.finishDigits));
    return texts;
}

} // namespace

// The two bounds differ. The start must lie after the previous finish, so 20:001 passes and 20:000
// does not, while the finish may equal the next start, so 50:000 passes and 50:001 does not.
TEST(Retime, KeepsTheNeighboursRuleAndTheOrder) {
    // Entries from 10 to 20, 30 to 40 and 50 to 60 seconds; the middle one is retimed.
    const struct {
        const char* start;
        const char* finish;
        RetimeOutcome outcome;
    } cases[] = {
        {"00:00:25:000", "00:00:45:000", RetimeOutcome::Retimed},
        {"00:00:20:001", "00:00:50:000", RetimeOutcome::Retimed}, // touches the next one's start
        {"00:00:20:000", "00:00:40:000", RetimeOutcome::Overlap}, // touches the previous finish
        {"00:00:30:000", "00:00:50:001", RetimeOutcome::Overlap},
        {"00:00:05:000", "00:00:08:000", RetimeOutcome::Overlap}, // would pass the previous one
        {"00:00:35:000", "00:00:35:000", RetimeOutcome::StartNotBeforeFinish},
        {"00:00:36:000", "00:00:35:000", RetimeOutcome::StartNotBeforeFinish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.finish);
        // A fresh document for each case, or an accepted retime would be the starting point of the
        // next case.
        SubtitleDocument document;
        for (const char* at : {"00:00:10:000 00:00:20:000", "00:00:30:000 00:00:40:000",
                               "00:00:50:000 00:00:60:000"}) {
            const std::string both(at);
            // A time takes 12 characters and the blank between them one, so the finish begins at
            // 13.
            document.appendEntry(makeEntry(both.substr(0, 12), both.substr(13), "text"));
        }
        // Added after the entries are appended, so their notices do not show among the calls.
        ChangeRecorder recorder;
        document.addListener(recorder);
        const std::vector<std::string> before = times(document);
        EXPECT_EQ(document.retimeEntry(1, digitsFromText(c.start), digitsFromText(c.finish)),
                  c.outcome);
        std::vector<std::string> expected = before;
        if (c.outcome == RetimeOutcome::Retimed) {
            // Only the middle entry may differ; a neighbour that moved fails the comparison below.
            expected[1] = std::string(c.start) + "-" + c.finish;
            EXPECT_THAT(recorder.calls, testing::ElementsAre("changed 1-1"));
            EXPECT_EQ(document.entryAt(1).startSeconds, secondsFromDigits(digitsFromText(c.start)));
        } else {
            EXPECT_TRUE(recorder.calls.empty());
        }
        EXPECT_EQ(times(document), expected);
        EXPECT_EQ(document.entryAt(1).firstLine.view(), "text");
        // The recorder is declared after the document and so is destroyed before it; it has to
        // leave the list of listeners first.
        document.removeListener(recorder);
    }
}

TEST(Retime, TheFirstAndLastEntriesHaveOneNeighbourAndAWrongIndexRaises) {
    SubtitleDocument document;
    document.appendEntry(makeEntry("00:00:10:000", "00:00:20:000"));
    document.appendEntry(makeEntry("00:00:30:000", "00:00:40:000"));
    // The first entry now ends where the second starts, so the second can begin at 30:001 at the
    // earliest. Hence the order of these two calls.
    EXPECT_EQ(
        document.retimeEntry(0, digitsFromText("00:00:00:000"), digitsFromText("00:00:30:000")),
        RetimeOutcome::Retimed);
    EXPECT_EQ(
        document.retimeEntry(1, digitsFromText("00:00:30:001"), digitsFromText("05:00:00:000")),
        RetimeOutcome::Retimed);
    EXPECT_THAT(
        [&] { document.retimeEntry(2, {}, {}); },
        testing::ThrowsMessage<ListIndexError>(testing::StrEq("List index out of bounds (2)")));
    // A field that is no number raises, naming it, and nothing changes.
    EXPECT_THROW(
        document.retimeEntry(0, digitsFromText("00:00:0x:000"), digitsFromText("00:00:01:000")),
        IntegerConversionError);
    // Zero is the start given by the first retime above, not the 10 seconds the entry was made
    // with.
    EXPECT_EQ(timeText(document.entryAt(0).startDigits), "00:00:00:000");
}
