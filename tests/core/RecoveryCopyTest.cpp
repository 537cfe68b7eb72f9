// A recovery copy gives back exactly the list it was written of, whatever the list holds; a
// damaged copy says so, and a copy of an earlier version is read in the set its notes name.
#include "core/Errors.h"
#include "core/RecoveryFolder.h"
#include "core/SubtitleDocument.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// An entry with its time fields exactly as given, each of which must read as a number.
SubtitleEntry entryWithFields(std::vector<std::string_view> fields, std::string_view text,
                              std::string_view text2 = "") {
    // The eight fields are taken by position: hours, minutes, seconds and milliseconds of the
    // start, then the same four of the finish. The vector's size is not checked, so a caller has
    // to give all eight.
    SubtitleEntry entry;
    TimeDigits start, finish;
    start.hours = fields[0];
    start.minutes = fields[1];
    start.seconds = fields[2];
    start.milliseconds = fields[3];
    finish.hours = fields[4];
    finish.minutes = fields[5];
    finish.seconds = fields[6];
    finish.milliseconds = fields[7];
    entry.setTimes(start, finish);
    entry.firstLine = text;
    entry.secondLine = text2;
    return entry;
}

// Every byte but none, so that each set reads each of its characters.
std::string everyByte() {
    std::string bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. The 256 bytes include NUL, CR and LF, so a text made of them also holds what could
    // pass for the end of a line or of a string.
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    return bytes;
}

// Writes the copy that the recovery folder keeps of `list` and reads it as Recover entries does.
void expectRecoveredExactly(const EntryList& list, const TextCharset& charset) {
    // A new folder for each call means that the copy written here is the only one, which is why
    // copies().at(0) below is sure to be it.
    TempFolder dir;
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    // The version passed is the list's current one. Write refuses a list whose version has moved
    // on since.
    ASSERT_TRUE(folder.write("copy", list, list.version(), charset, "/from.srt"));
    SubtitleDocument document;
    document.startNewList();
    document.readRecoveryCopy(folder.copyFile("copy"), folder.copies().at(0).charset);
    EXPECT_EQ(document.charset().name(), charset.name());
    // The counts have to agree before the loop, which uses one index for both lists.
    ASSERT_EQ(document.count(), list.count());
    int differing = 0;
    for (int i = 0; i < list.count(); ++i) {
        // The counter goes up only when the entries differ, and only the first three differences
        // are printed. A million wrong entries thus give three messages and one total.
        if (!(document.entryAt(i) == list.at(i)) && ++differing < 4)
            ADD_FAILURE() << "entry " << i << ": " << testing::PrintToString(document.entryAt(i))
                          << " instead of " << testing::PrintToString(list.at(i));
    }
    EXPECT_EQ(differing, 0);
}

} // namespace

TEST(RecoveryCopy, GivesBackEveryEntryExactlyInTheListsSet) {
    const std::string allBytes = everyByte();
    struct Case {
        std::string name;
        std::string charset;
        std::vector<SubtitleEntry> entries;
    };
    // An entry's second line can equal the number of the block after it: entry 1 has "2" and is
    // followed by entry 2. A reader that guessed from the look of a line would take that text for
    // the start of the next block.
    std::vector<Case> cases = {
        {"second lines that read as the next number, or are empty",
         "UTF-8",
         {makeEntry("00:00:01:000", "00:00:02:000", "one", "2"),
          makeEntry("00:00:03:000", "00:00:04:000", "", "3"),
          makeEntry("00:00:05:000", "00:00:06:000", "4", ""),
          makeEntry("00:00:07:000", "00:00:08:000", "", ""),
          makeEntry("00:00:09:000", "00:00:10:000", "5", "6")}},
        // As Add takes them: short, blank, signed and wider than a clock goes.
        {"time fields of every width a field holds",
         "UTF-8",
         {entryWithFields({"01", "02", "03", "5", "1", "2", "3", "45"}, "short"),
          entryWithFields({" 1", "+2", "3", "0", "01", "02", "03", "-1"}, "blank and sign"),
          entryWithFields({"99", "99", "99", "999", "-1", "-0", "00", "000"}, "widest")}},
        {"texts that look like a block's lines",
         "UTF-8",
         {makeEntry("00:00:01:000", "00:00:02:000", "00:00:01:000 --> 00:00:02:000", "a --> b"),
          makeEntry("00:00:03:000", "00:00:04:000", "1", "Vantrel recovery copy 2"),
          makeEntry("00:00:05:000", "00:00:06:000", std::string("cr\rlf\nend\x1a") + '\0' + "nul",
                    std::string("\0", 1))}},
        {"UTF-8", "UTF-8", {makeEntry("00:00:01:000", "00:00:02:000", "árvíztűrő 😀", "ő")}},
        {"ASCII only in a windows-1250 list",
         "WINDOWS-1250",
         {makeEntry("00:00:01:000", "00:00:02:000", "plain", "text")}},
        {"valid UTF-8 bytes in a windows-1250 list",
         "WINDOWS-1250",
         {makeEntry("00:00:01:000", "00:00:02:000", "\xc3\xa1rv\xc3\xadz")}},
    };
    // Each of these sets gets an entry with all 256 byte values, followed by a second line that
    // looks like the next block's number.
    for (const char* set :
         {"WINDOWS-874",  "WINDOWS-1250", "WINDOWS-1251",     "WINDOWS-1252",     "WINDOWS-1253",
          "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256",     "WINDOWS-1257",     "WINDOWS-1258",
          "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",       "ISO-8859-4",       "ISO-8859-5",
          "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",       "ISO-8859-9",       "ISO-8859-10",
          "ISO-8859-11",  "ISO-8859-13",  "ISO-8859-14",      "ISO-8859-15",      "ISO-8859-16",
          "KOI8-R",       "KOI8-U",       "IBM852",           "IBM855",           "IBM866",
          "MAC-CYRILLIC", "TIS-620",      "GEORGIAN-ACADEMY", "MAC-CENTRALEUROPE"})
        cases.push_back({set, set, {makeEntry("00:00:01:000", "00:00:02:000", allBytes, "2")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<TextCharset> charset = TextCharset::named(c.charset);
        // The name is checked before the optional is dereferenced, so a set that iconv lacks fails
        // with its name.
        ASSERT_TRUE(charset) << "iconv does not know " << c.charset;
        EntryList list;
        std::vector<SubtitleEntry> entries = c.entries;
        list.appendAll(entries);
        expectRecoveredExactly(list, *charset);
    }

    SCOPED_TRACE("a million entries");
    EntryList million;
    EntryList::Batch batch(million);
    for (int i = 0; i < 1000000; ++i) {
        SubtitleEntry entry;
        // Entries start 300 ms apart and last 200 ms. The last one, i = 999999, ends at
        // 299,999,900 ms, which is 83:19:59:900, so the hours still fit in two digits.
        entry.setTimes(digitsFromMilliseconds(i * 300LL), digitsFromMilliseconds(i * 300LL + 200));
        entry.firstLine = batch.keep("line " + std::to_string(i));
        // Entry i is block i + 1, so i + 2 is the number of the block after it: the first entry's
        // second line is "2". The strings are temporaries, which is why the batch is asked to keep
        // them.
        entry.secondLine = batch.keep(std::to_string(i + 2));
        batch.add(std::move(entry));
    }
    million.appendAll(batch);
    // The set can be dereferenced unchecked because the cases above have already asserted that it
    // is known.
    expectRecoveredExactly(million, *TextCharset::named("WINDOWS-1250"));
}

// One good copy of three entries is cut or altered in several ways. Reading has to raise the error
// and still leave the whole entries before the damage in the document.
TEST(RecoveryCopy, ADamagedCopyGivesTheEntriesBeforeTheDamageAndSaysSo) {
    TempFolder dir;
    RecoveryFolder folder(dir.file("recovery"));
    ASSERT_TRUE(folder.prepare());
    EntryList list;
    // The bytes e1 and ed are not valid UTF-8 here, as no continuation byte follows them.
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "\xe1rv\xedz"));
    list.append(makeEntry("00:00:03:000", "00:00:04:000", "two", "lines"));
    list.append(makeEntry("00:00:05:000", "00:00:06:000", "three"));
    ASSERT_TRUE(
        folder.write("copy", list, list.version(), *TextCharset::named("WINDOWS-1250"), ""));
    const std::string whole = TempFolder::read(folder.copyFile("copy"));
    const std::size_t third = whole.find("three");
    // A lengths line gives the widths of the eight time fields, then the byte lengths of the two
    // texts. The first entry's text also has five bytes and no second line, so its line is the
    // same as that of "three"; searching from the end finds the third entry's.
    const std::size_t thirdLengths = whole.rfind("2 2 2 3 2 2 2 3 5 0\n");
    const std::string damaged =
        "Error: The recovery copy is damaged; only the entries before the damage were recovered.";
    const struct {
        const char* name;
        std::string bytes;
        int entries;
    } cases[] = {
        {"cut short in a text", whole.substr(0, third + 2), 2},
        {"cut short after its last entry's time", whole.substr(0, third), 2},
        {"more after the last entry", whole + "2 2 2 3 2 2 2 3 0 0\n", 3},
        {"a line longer than the file",
         whole.substr(0, thirdLengths) + "2 2 2 3 2 2 2 3 99999999 0\n" + whole.substr(third - 30),
         2},
        {"a field wider than it can be",
         whole.substr(0, whole.find("2 2 2 3")) + "3 2 2 3 2 2 2 3 5 0\n000:00:01:000", 0},
        {"an unknown set", "Vantrel recovery copy 2\ncharset NO-SUCH-SET\nentries 0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("recovery/copy.srt", c.bytes);
        SubtitleDocument document;
        document.startNewList();
        // No set is passed, so the notes that still lie beside the copy have no say.
        EXPECT_THAT([&] { document.readRecoveryCopy(folder.copyFile("copy"), ""); },
                    testing::ThrowsMessage<UserError>(testing::StrEq(damaged)));
        EXPECT_EQ(document.count(), c.entries);
        // Where no entry was recovered, the set is left unchecked; one of those copies names a set
        // that does not exist.
        if (c.entries > 0) {
            EXPECT_EQ(document.charset().name(), "WINDOWS-1250");
        }
    }
}

// Earlier versions wrote copies as Save Subfile writes files.
TEST(RecoveryCopy, AnEarlierVersionsCopyIsReadInTheSetItsNotesName) {
    TempFolder dir;
    // The bytes c3 a1 are one character in UTF-8 and two in windows-1250, both valid, so the text
    // alone cannot settle the set.
    const std::string copy =
        dir.write("old.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\nplain\r\n\r\n"
                             "2\r\n00:00:03:000 --> 00:00:04:000\r\n"
                             "\xc3\xa1\r\n\r\n");
    // An empty or unknown noted name falls back to UTF-8, which these bytes fit.
    for (const auto& [noted, read] : {std::pair{"WINDOWS-1250", "WINDOWS-1250"},
                                      std::pair{"", "UTF-8"}, std::pair{"NO-SUCH-SET", "UTF-8"}}) {
        SCOPED_TRACE(noted);
        SubtitleDocument document;
        document.startNewList();
        document.readRecoveryCopy(copy, noted);
        EXPECT_EQ(document.charset().name(), read);
        ASSERT_EQ(document.count(), 2);
        // Whichever set is chosen, the entry holds the file's own bytes, not a converted text.
        EXPECT_EQ(document.entryAt(1).firstLine, "\xc3\xa1");
    }
}
