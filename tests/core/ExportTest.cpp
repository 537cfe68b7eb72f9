// Export to SubRip, WebVTT and Advanced SubStation: the bytes of each format, the character set,
// the centisecond rounding, the choice of format by name, and the document's import and export.
#include "core/Export.h"
#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "core/storage/TextArena.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Each kind of entry the exporters treat apart, in list order.
void fillHandMade(EntryList& list) {
    // The times up to hour 4 are whole centiseconds, such as 2:250 giving 0:00:02.25, so the
    // Advanced SubStation output of this list does not depend on rounding.
    list.append(makeEntry("00:00:00:500", "00:00:02:250", "Hello", "world"));
    list.append(makeEntry("00:01:03:000", "00:01:04:500", "One line"));
    // An empty first text in front of a filled second one. Written as it stands it would put a
    // blank line after the times, and a blank line ends a cue in SubRip and WebVTT, so the
    // exporter has to skip it.
    list.append(makeEntry("00:02:00:000", "00:02:01:000", "", "second only"));
    // A text of one space shows nothing, so no format writes this entry, and SubRip uses up no
    // number for it: the entry at minute 3 is missing and the one at minute 4 is numbered 4.
    list.append(makeEntry("00:03:00:000", "00:03:01:000", "", " "));
    // Characters that WebVTT must escape, while SubRip and Advanced SubStation pass them on as
    // they are.
    list.append(makeEntry("00:04:00:000", "00:04:01:000", "a < b & c > d", "<i>x</i>"));
    list.append(makeEntry("99:59:58:000", "99:59:59:999", "last"));
}

// The whole header, compared byte for byte. An export of an empty list is exactly this text, so a
// change to the exporter's style or sections has to be made here too.
const std::string assHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "WrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Sans,16,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
    "3,1,0,2,10,10,12,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Builds the Dialogue line expected for one entry. The times must already be in centiseconds and
// the text already escaped and joined with \N, as nothing is converted here.
std::string dialogue(const std::string& start, const std::string& finish, const std::string& text) {
    return "Dialogue: 0," + start + "," + finish + ",Default,,0,0,0,," + text + "\n";
}

} // namespace

// Sends one list through the three formats. They differ in line ends (CR LF for SubRip, LF for the
// others), in the mark before the fraction (a comma for SubRip, a dot for the others) and in what
// they escape.
TEST(Export, WritesEachFormatWithoutBlankLinesInACue) {
    EntryList list;
    fillHandMade(list);
    const auto utf8 = TextCharset::utf8();
    // Six entries give the numbers 1 to 5 without a gap: the number counts the cues written, not
    // the places in the list.
    EXPECT_EQ(exportedText(list, utf8, ExportFormat::SubRip),
              "1\r\n00:00:00,500 --> 00:00:02,250\r\nHello\r\nworld\r\n\r\n"
              "2\r\n00:01:03,000 --> 00:01:04,500\r\nOne line\r\n\r\n"
              "3\r\n00:02:00,000 --> 00:02:01,000\r\nsecond only\r\n\r\n"
              "4\r\n00:04:00,000 --> 00:04:01,000\r\na < b & c > d\r\n<i>x</i>\r\n\r\n"
              "5\r\n99:59:58,000 --> 99:59:59,999\r\nlast\r\n\r\n");
    // WebVTT cues carry no number. The ampersand becomes &amp; without touching those that come
    // from escaping the angle brackets: "a < b & c" is "a &lt; b &amp; c", never "&amp;lt;".
    EXPECT_EQ(exportedText(list, utf8, ExportFormat::WebVtt),
              "WEBVTT\n\n"
              "00:00:00.500 --> 00:00:02.250\nHello\nworld\n\n"
              "00:01:03.000 --> 00:01:04.500\nOne line\n\n"
              "00:02:00.000 --> 00:02:01.000\nsecond only\n\n"
              "00:04:00.000 --> 00:04:01.000\na &lt; b &amp; c &gt; d\n&lt;i&gt;x&lt;/i&gt;\n\n"
              "99:59:58.000 --> 99:59:59.999\nlast\n\n");
    // ASS gives the hours one digit: the entry past them is left out, and told of.
    ExportReport report;
    // The two texts share one line here, joined by \N, and an empty first text leaves no \N in
    // front of "second only".
    EXPECT_EQ(exportedText(list, utf8, ExportFormat::AdvancedSubStation, &report),
              assHeader + dialogue("0:00:00.50", "0:00:02.25", "Hello\\Nworld") +
                  dialogue("0:01:03.00", "0:01:04.50", "One line") +
                  dialogue("0:02:00.00", "0:02:01.00", "second only") +
                  dialogue("0:04:00.00", "0:04:01.00", "a < b & c > d\\N<i>x</i>"));
    // Two entries are missing from the output but only the one at hour 99 is counted; the blank
    // one would be missing from each format.
    EXPECT_EQ(report.pastLastTime, 1);

    const EntryList empty;
    // With no entries SubRip has nothing to write, while the other two still write their headers.
    EXPECT_EQ(exportedText(empty, utf8, ExportFormat::SubRip), "");
    EXPECT_EQ(exportedText(empty, utf8, ExportFormat::WebVtt), "WEBVTT\n\n");
    EXPECT_EQ(exportedText(empty, utf8, ExportFormat::AdvancedSubStation), assHeader);
}

// Braces and backslashes are drawn as typed: a brace escaped, a backslash followed by a word
// joiner, which keeps "\N" from being a line break.
TEST(Export, AssEscapesWhatItsReadersWouldTakeForMarkup) {
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "{kept} a\\Nb", "\\\\ {\\i1}"));
    EXPECT_EQ(exportedText(list, TextCharset::utf8(), ExportFormat::AdvancedSubStation),
              assHeader + dialogue("0:00:01.00", "0:00:02.00",
                                   "\\{kept\\} a\\\xE2\x81\xA0Nb\\N\\\xE2\x81\xA0\\\xE2\x81\xA0 "
                                   "\\{\\\xE2\x81\xA0i1\\}"));
}

// Entries finishing at 10:00:00 or later are left out of ASS and counted; the others keep theirs.
TEST(Export, AssLeavesOutWhatFinishesPastItsLastTime) {
    // The limit is judged on the finish as stored, before rounding. 9:59:59.995 would round to
    // 10:00:00.00, which has no one-digit hour, so it is held at 9:59:59.99; the second case thus
    // starts and finishes at the same centisecond. Only a finish of 10:00:00:000 or later drops
    // the entry, even if it starts before that, as in the third case.
    const struct {
        const char* start;
        const char* finish;
        const char* written; // the times of its Dialogue line, or empty when left out
    } cases[] = {
        {"09:59:50:000", "09:59:59:994", "9:59:50.00,9:59:59.99"},
        {"09:59:59:995", "09:59:59:999", "9:59:59.99,9:59:59.99"},
        {"09:59:59:999", "10:00:00:000", ""},
        {"10:00:00:000", "10:00:01:000", ""},
        {"12:00:00:000", "12:00:01:000", ""},
    };
    // The cases share one list, so the expected text grows in list order and also shows that a
    // dropped entry does not disturb its neighbours.
    EntryList list;
    std::string expected = assHeader;
    for (const auto& c : cases) {
        list.append(makeEntry(c.start, c.finish, "x"));
        if (*c.written)
            expected += "Dialogue: 0," + std::string(c.written) + ",Default,,0,0,0,,x\n";
    }
    // Past the limit and blank at once: whether an entry shows anything has to be decided before
    // its time is looked at, or the count would be 4.
    list.append(makeEntry("13:00:00:000", "13:00:01:000", " ", ""));
    ExportReport report;
    EXPECT_EQ(exportedText(list, TextCharset::utf8(), ExportFormat::AdvancedSubStation, &report),
              expected);
    // An entry that shows nothing is left out whatever its time, and not counted.
    EXPECT_EQ(report.pastLastTime, 3);
    // SubRip and WebVTT write any hour.
    EXPECT_NE(exportedText(list, TextCharset::utf8(), ExportFormat::SubRip, &report)
                  .find("12:00:00,000 --> 12:00:01,000"),
              std::string::npos);
    // The report still held 3 from the export before, so each export has to set the count anew and
    // not add to it.
    EXPECT_EQ(report.pastLastTime, 0);
}

TEST(Export, TextsBecomeUtf8WhateverTheListsSet) {
    EntryList list;
    // In Windows-1250 these bytes are Š, ž and č. Each becomes two bytes in UTF-8, for example 8A
    // becomes C5 A0.
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "\x8A\x9E \xE8", "ok"));
    const auto windows1250 = TextCharset::named("WINDOWS-1250").value();
    EXPECT_EQ(exportedText(list, windows1250, ExportFormat::SubRip),
              "1\r\n00:00:01,000 --> 00:00:02,000\r\n\xC5\xA0\xC5\xBE \xC4\x8D\r\nok\r\n\r\n");

    // A UTF-8 list may hold bytes of a file read under a set the user chose wrongly.
    EntryList broken;
    // FF can never occur in UTF-8 and becomes one U+FFFD (EF BF BD), while the valid C3 A1 after
    // it is kept. E2 82 is the start of a three-byte character cut short, and it gives two
    // replacements, one for each byte.
    broken.append(makeEntry("00:00:01:000", "00:00:02:000", "a\xFF\xC3\xA1", "\xE2\x82"));
    EXPECT_EQ(exportedText(broken, TextCharset::utf8(), ExportFormat::WebVtt),
              "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n"
              "a\xEF\xBF\xBD\xC3\xA1\n\xEF\xBF\xBD\xEF\xBF\xBD\n\n");
}

// Advanced SubStation keeps centiseconds, so milliseconds are rounded to the nearest ten. An entry
// that had a length but would round to none is stretched by one centisecond, at its finish if the
// next start leaves room, otherwise at its start if the previous finish does.
TEST(Export, CentisecondsNeverMakeAnOverlapOrAnEmptyEntry) {
    // In the third case 10:001 and 10:004 both round to 10.00; the next entry starts at 11.00, so
    // the finish moves to 10.01. In the fourth the next one starts at 10.00, but the one before
    // finishes at 9.99, so the start moves back to 9.99. In the fifth both neighbours touch 10.00
    // and the entry stays empty, since an overlap is not allowed.
    const struct {
        const char* what;
        // Start and finish of each entry, in list order; the neighbours matter, as they decide
        // where a short entry may grow.
        std::vector<std::pair<const char*, const char*>> times;
        std::string expected; // start,finish of each Dialogue line
    } cases[] = {
        {"halves round up", {{"00:00:01:004", "00:00:02:005"}}, "0:00:01.00,0:00:02.01;"},
        {"touching entries stay touching",
         {{"00:00:01:004", "00:00:01:006"}, {"00:00:01:006", "00:00:02:000"}},
         "0:00:01.00,0:00:01.01;0:00:01.01,0:00:02.00;"},
        {"a short entry grows into the room after it",
         {{"00:00:10:001", "00:00:10:004"}, {"00:00:11:000", "00:00:12:000"}},
         "0:00:10.00,0:00:10.01;0:00:11.00,0:00:12.00;"},
        {"or before it when the next one starts there",
         {{"00:00:09:000", "00:00:09:990"},
          {"00:00:10:001", "00:00:10:004"},
          {"00:00:10:004", "00:00:10:009"}},
         "0:00:09.00,0:00:09.99;0:00:09.99,0:00:10.00;0:00:10.00,0:00:10.01;"},
        {"and stays empty when it has no room at all",
         {{"00:00:09:000", "00:00:10:000"},
          {"00:00:10:001", "00:00:10:004"},
          {"00:00:10:004", "00:00:10:009"}},
         "0:00:09.00,0:00:10.00;0:00:10.00,0:00:10.00;0:00:10.00,0:00:10.01;"},
        {"an empty entry stays empty",
         {{"00:00:05:000", "00:00:05:000"}},
         "0:00:05.00,0:00:05.00;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntryList list;
        for (const auto& [start, finish] : c.times)
            list.append(makeEntry(start, finish, "x"));
        // Only the times are compared below, so the header and the remaining fields of the lines
        // can change without touching these cases.
        const std::string text =
            exportedText(list, TextCharset::utf8(), ExportFormat::AdvancedSubStation);
        std::string times;
        // Searching again from one past the last hit finds the next line; the entries' text is
        // just "x", so the marker cannot turn up inside a text.
        for (std::size_t at = text.find("Dialogue: 0,"); at != std::string::npos;
             at = text.find("Dialogue: 0,", at + 1)) {
            // "Dialogue: 0," is 12 characters long, so from stands on the start time, and the
            // piece up to ",Default" is both times with their comma, as in
            // "0:00:01.00,0:00:02.01".
            const std::size_t from = at + 12;
            times += text.substr(from, text.find(",Default", from) - from) + ";";
        }
        EXPECT_EQ(times, c.expected);
    }
}

// A known extension wins over the chosen filter and is matched in any letter case: "out.VTT" is
// WebVTT although SubRip was chosen. Without an extension the filter's own is added. An unknown
// one such as ".txt" is left on the name, and the filter decides the format.
TEST(Export, TheNamesExtensionOrElseTheFilterChoosesTheFormat) {
    // Only a dot inside the last part of the path, and not at its start, begins an extension. So
    // "dir.d/out" and "dir/.hidden" both count as having none and get one added.
    const struct {
        const char* name;
        ExportFormat chosen;
        const char* fileName;
        ExportFormat format;
    } cases[] = {
        {"out", ExportFormat::SubRip, "out.srt", ExportFormat::SubRip},
        {"dir.d/out", ExportFormat::AdvancedSubStation, "dir.d/out.ass",
         ExportFormat::AdvancedSubStation},
        {"dir/.hidden", ExportFormat::WebVtt, "dir/.hidden.vtt", ExportFormat::WebVtt},
        {"out.VTT", ExportFormat::SubRip, "out.VTT", ExportFormat::WebVtt},
        {"a/b.ass", ExportFormat::SubRip, "a/b.ass", ExportFormat::AdvancedSubStation},
        {"notes.txt", ExportFormat::AdvancedSubStation, "notes.txt",
         ExportFormat::AdvancedSubStation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportTarget target = exportTarget(c.name, c.chosen);
        EXPECT_EQ(target.fileName, c.fileName);
        EXPECT_EQ(target.format, c.format);
    }
}

TEST(Export, SavesAsSafelyAsSaveSubfile) {
    TempFolder dir;
    EntryList list;
    fillHandMade(list);
    const std::string old = dir.write("old.vtt", "old content");
    // The file already exists with other content, and the export has to replace all of it. The
    // last argument is given only here; the two calls below use its default.
    exportSubtitleFile(list, TextCharset::utf8(), old, ExportFormat::WebVtt, TempFiles::Named);
    EXPECT_EQ(TempFolder::read(old), exportedText(list, TextCharset::utf8(), ExportFormat::WebVtt));

    // A plain open of a FIFO for writing waits for a reader, and none comes here, so the export
    // has to refuse the name with an error instead.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    EXPECT_THAT(
        [&] {
            exportSubtitleFile(list, TextCharset::utf8(), dir.file("fifo"), ExportFormat::SubRip);
        },
        ThrowsMessage<IoError>(StrEq("File access denied")));
    // The folder "none" does not exist: the export reports that as an invalid name and not as a
    // missing file.
    EXPECT_THAT(
        [&] {
            exportSubtitleFile(list, TextCharset::utf8(), dir.file("none/out.srt"),
                               ExportFormat::SubRip);
        },
        ThrowsMessage<IoError>(StrEq("Invalid filename")));
}

TEST(Export, TheDocumentTakesImportedEntriesAsAFreshListInUtf8) {
    TempFolder dir;
    const std::string file = dir.write("cp1250.srt", "1\r\n00:00:01:000 --> 00:00:02:000\r\n"
                                                     "\x8A\x9E\r\n\r\n");
    // Makes the document start out in a set other than UTF-8, so that the check after the import
    // shows a real change.
    CharsetFallback fallback;
    fallback.chosen = TextCharset::named("WINDOWS-1250");
    SubtitleDocument document(fallback);
    document.readFile(file);
    ASSERT_EQ(document.charset().name(), "WINDOWS-1250");

    std::vector<SubtitleEntry> imported;
    {
        // The first entry's texts are stored in this arena and read through entryAt(0) after it is
        // destroyed, so takeImported must leave the document with texts that do not depend on it.
        TextArena texts; // gone before the list is read
        SubtitleEntry first = makeEntry("00:00:03:000", "00:00:04:000");
        first.firstLine = texts.store("\xC5\xA0\xC5\xBE");
        first.secondLine = texts.store("two");
        imported.push_back(std::move(first));
        imported.push_back(makeEntry("00:00:05:000", "00:00:06:000", "three"));
        document.takeImported(std::move(imported));
    }
    // The imported texts are UTF-8. Had the document stayed at WINDOWS-1250, a later export would
    // take their bytes for that set and convert them a second time.
    EXPECT_TRUE(document.charset().isUtf8());
    EXPECT_TRUE(document.isOpened());
    // The entry read from cp1250.srt is gone: an import replaces the list and does not add to it.
    ASSERT_EQ(document.count(), 2);
    EXPECT_EQ(document.entryAt(0),
              makeEntry("00:00:03:000", "00:00:04:000", "\xC5\xA0\xC5\xBE", "two"));
    EXPECT_EQ(document.entryAt(1), makeEntry("00:00:05:000", "00:00:06:000", "three"));
    // Appending works on an imported list as on a read one. The new block starts at 7 seconds,
    // after the last finish at 6, which an append requires.
    EXPECT_EQ(document.appendFile(dir.write("later.srt", "3\r\n00:00:07:000 --> 00:00:08:000\r\n"
                                                         "four\r\n\r\n")),
              AppendOutcome::Appended);

    // Saving through the document must give the same bytes as exporting its entries with its
    // current character set.
    document.exportTo(dir.file("out.srt"), ExportFormat::SubRip);
    EXPECT_EQ(TempFolder::read(dir.file("out.srt")),
              exportedText(document.entries(), document.charset(), ExportFormat::SubRip));
}
