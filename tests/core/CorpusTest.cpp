/*
 * Reads subtitle files from a folder named at compile time and holds what the reader makes of them
 * against two tables. One test checks how many entries each file gives and which error stops it,
 * then goes through the folder for .srt files that have no row. The other picks single entries and
 * compares their times and lines as stored. Both read through one helper that turns an exception
 * into text, so that a reading cut short can be checked along with what it gave before.
 */
#include "core/SubtitleReader.h"
#include "tests/core/TestEntries.h"

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

// Subtitle files written by other people and other programs, kept outside the repository: the
// corpus suite (make test-corpus) runs these, and fails without them.
namespace {

const fs::path corpus = VANTREL_CORPUS_DIR;

// A macro and not a function, because a failed ASSERT_TRUE only returns from the function it
// stands in. Within a helper it would leave the test running, and directory_iterator throws on a
// folder that is not there.
#define REQUIRE_CORPUS() ASSERT_TRUE(fs::is_directory(corpus)) << "no subtitle corpus at " << corpus

// Both fields can be set at once: error_line6.srt gives one entry and then an error, so an error
// does not mean a count of 0.
struct Outcome {
    int count = 0;
    std::string error; // empty when the whole file was read
};

Outcome readFresh(const fs::path& file, EntryList& list) {
    Outcome outcome;
    try {
        // The reader takes this by reference and can change it. It is dropped here, as the tables
        // hold the bytes as stored, such as 0xC9 in windows-1252.srt.
        TextCharset charset = TextCharset::utf8();
        readSubtitleFile(file.string(), list, charset, ReadMode::Fresh);
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    // Taken after the try block, so it also counts the entries that were kept before an exception.
    outcome.count = list.count();
    return outcome;
}

} // namespace

// Every file of the folder, and how far the reader gets in it.
TEST(Corpus, EveryFileReadsAsFarAsExpected) {
    REQUIRE_CORPUS();
    const struct {
        const char* file;
        int count;
        const char* error;
    } cases[] = {
        {"26-transcript.srt", 877, ""},
        {"4989_ES.srt", 1092, ""},
        {"Annie Hall - Eng 25fps.srt", 76, "'77 ' is not a valid integer value"},
        {"Children.of.Men.2006.DVD5.720p.HDDVD.x264-REVEiLLE.srt", 985, ""},
        {"Grown Ups.2010.R5.LiNE.Xvid {1337x}-Noir.srt", 1373, ""},
        {"Jack_the_Giant_Slayer.srt", 0, ""},
        {"LaLaLand.srt", 1333, ""},
        {"SWEDISHDICKS_101_CORRECTS_08022018_SECONVERT.srt", 386, ""},
        {"The Mentalist - 3x11 - Episode 11.fr.srt", 785, ""},
        {"Welcome-648062.en.srt", 0, "'05 ' is not a valid integer value"},
        {"auto_detect_windows-1250.srt", 1132, ""},
        {"capability_tester.srt", 37, ""},
        {"error_line6.srt", 1, "'80 ' is not a valid integer value"},
        {"example-in-carriage-return.srt", 3, ""},
        {"example2.srt", 0, ""},
        {"jPod.S01E01.HDTV.XviD-2HD.srt", 733, ""},
        {"newline.srt", 2, ""},
        {"non-utf8-win-eol.srt", 8, ""},
        {"single-digit-timecodes.srt", 0, "'0:' is not a valid integer value"},
        {"subrip.srt", 0, "':0' is not a valid integer value"},
        {"test_video.srt", 500, ""},
        {"typical_missing_timecode.srt", 1, "'Th' is not a valid integer value"},
        {"utf16-test.srt", 0, ""},
        {"windows-1252.srt", 1331, ""},
        {"zorro.srt", 1293, ""},
    };
    std::set<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EntryList list;
        const Outcome outcome = readFresh(corpus / c.file, list);
        EXPECT_EQ(outcome.count, c.count);
        EXPECT_EQ(outcome.error, c.error);
        expected.insert(c.file);
    }
    // A file added to the folder needs its own line above.
    for (const auto& item : fs::directory_iterator(corpus)) {
        const std::string name = item.path().filename().string();
        // The iterator does not go down into subfolders, and the extension is compared with its
        // case, so a name ending in .SRT is passed over.
        if (item.path().extension() == ".srt") {
            EXPECT_TRUE(expected.count(name)) << name << " has no expected outcome here";
        }
    }
}

TEST(Corpus, EntriesReadByteForByte) {
    REQUIRE_CORPUS();
    // Indexes start at 0: 1330 is the last of the 1331 entries expected of windows-1252.srt, and
    // 499 the last of the 500 in test_video.srt.
    const struct {
        const char* file;
        int index;
        SubtitleEntry expected;
    } cases[] = {
        // CR LF, bytes above 127, and a block numbered 0 before block 1.
        {"windows-1252.srt", 0,
         makeEntry("00:00:27:074", "00:00:30:566", "CE FILM RELATE DES \xC9V\xC9NEMENTS",
                   "QUI ONT EXIST\xC9.")},
        {"windows-1252.srt", 1330,
         makeEntry("01:37:19:634", "01:37:29:634", "Downloaded From www.AllSubs.org")},
        // LF only.
        {"test_video.srt", 0,
         makeEntry("00:00:00:000", "00:00:00:042", "Frame 0000",
                   "T = 000000 ms (0:00:00) @ 23.976 fps")},
        {"test_video.srt", 499,
         makeEntry("00:00:20:812", "00:00:20:854", "Frame 0499",
                   "T = 020812 ms (0:00:20.812479) @ 23.976 fps")},
        // A byte-order mark, then CR alone, and CR CR LF at the end.
        {"example-in-carriage-return.srt", 0,
         makeEntry("00:00:00:000", "00:00:03:766", "Did one of the last stories strike you as",
                   "more interesting than the other?")},
        {"example-in-carriage-return.srt", 1,
         makeEntry("00:00:03:767", "00:00:10:732",
                   "That's true. You don\xE2\x80\x99t often find 632",
                   "pieces of gum stuck on a sidewalk")},
        {"example-in-carriage-return.srt", 2,
         makeEntry("00:00:10:733", "00:00:14:066", "at a busy bus stop or anywhere",
                   "else for that matter.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " entry " << c.index);
        EntryList list;
        const Outcome outcome = readFresh(corpus / c.file, list);
        ASSERT_EQ(outcome.error, "");
        // Keeps at() from being called with an index past the list. A failed ASSERT ends the whole
        // test, with the rows after it unread.
        ASSERT_LT(c.index, list.count());
        EXPECT_EQ(list.at(c.index), c.expected);
    }
}
