// Exports read back by the programs people use, ffmpeg and mpv, and by our own import.
#include "tests/formats/ReadBack.h"
#include "core/Export.h"
#include "formats/SubtitleImport.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// One of each case an exporter treats apart; markup that SubRip would read as a tag only where
// `withMarkup`, since SubRip has no way to write it as text, and what ASS would read as markup only
// `withEscapes`.
void fillHandMade(EntryList& list, bool withMarkup, bool withEscapes) {
    list.append(makeEntry("00:00:00:500", "00:00:02:250", "Hello", "world"));
    list.append(makeEntry("00:01:03:000", "00:01:04:500", "One line"));
    list.append(makeEntry("00:02:00:000", "00:02:01:000", "", "second only"));
    list.append(makeEntry("00:02:30:000", "00:02:31:000", "", " "));
    list.append(makeEntry("00:03:00:000", "00:03:02:000", "1 < 2 & 3", "R&D"));
    if (withMarkup)
        list.append(makeEntry("00:04:00:000", "00:04:02:000", "<i>no tag</i> & a > b", "x->y"));
    if (withEscapes)
        list.append(makeEntry("00:04:30:000", "00:04:32:000", "{not hidden} a\\Nb", "c:\\ \\"));
    list.append(makeEntry("00:05:00:001", "00:05:00:104", "short"));
    list.append(makeEntry("09:59:58:000", "09:59:59:999", "last ASS can time"));
    list.append(makeEntry("99:59:58:000", "99:59:59:999", "last"));
}

// The cues an export in `format` should give: ASS leaves out what finishes at 10:00:00 or later.
std::vector<Cue> expectedCues(const EntryList& list, ExportFormat format) {
    std::vector<Cue> cues = expectedCues(list, TextCharset::utf8());
    if (format == ExportFormat::AdvancedSubStation)
        std::erase_if(cues, [](const Cue& cue) { return cue.finish >= 10 * 3600 * 1000; });
    return cues;
}

struct Format {
    ExportFormat format;
    const char* name;
    std::int64_t tolerance; // of the times read back, in milliseconds
};
const Format formats[] = {{ExportFormat::SubRip, "out.srt", 0},
                          {ExportFormat::WebVtt, "out.vtt", 0},
                          {ExportFormat::AdvancedSubStation, "out.ass", 10}};

} // namespace

TEST(ReadBack, HandMadeExportsReadTheSameInFfmpegAndMpv) {
    REQUIRE_PROGRAM("ffmpeg");
    REQUIRE_PROGRAM("mpv");
    EntryList windows1250;
    windows1250.append(makeEntry("00:00:01:000", "00:00:02:000", "\x8A\x9E \xE8", "\xB9"));
    const auto cp1250 = TextCharset::named("WINDOWS-1250").value();
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        TempFolder dir;
        EntryList list;
        // mpv's text of an ASS event drops a brace escaped (libass draws it, as told below), and
        // FFmpeg's WebVTT decoder passes a backslash on as ASS's, which no export can help.
        fillHandMade(list, f.format != ExportFormat::SubRip, false);
        exportSubtitleFile(list, TextCharset::utf8(), dir.file(f.name), f.format);
        expectReadBack(dir.file(f.name), expectedCues(list, f.format), f.tolerance, dir);

        SCOPED_TRACE("windows-1250");
        exportSubtitleFile(windows1250, cp1250, dir.file(f.name), f.format);
        const std::vector<Cue> expected = {{1000, 2000, "\xC5\xA0\xC5\xBE \xC4\x8D\n\xC4\x85"}};
        EXPECT_EQ(expectedCues(windows1250, cp1250), expected);
        expectReadBack(dir.file(f.name), expected, f.tolerance, dir);
    }
}

TEST(ReadBack, ExportThenImportGivesTheEntriesBack) {
    for (const Format& f : formats) {
        SCOPED_TRACE(f.name);
        TempFolder dir;
        EntryList list;
        fillHandMade(list, f.format != ExportFormat::SubRip, f.format != ExportFormat::SubRip);
        exportSubtitleFile(list, TextCharset::utf8(), dir.file(f.name), f.format);
        const ImportedSubtitles imported = importSubtitles(dir.file(f.name));
        // A blank first line comes back as nothing above the second; an entry that shows
        // nothing was not exported.
        const std::vector<Cue> expected = expectedCues(list, f.format);
        ASSERT_EQ(imported.entries.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const SubtitleEntry& entry = imported.entries[i];
            SCOPED_TRACE(expected[i].text);
            const std::string text = std::string(entry.firstLine.view()) +
                                     (entry.secondLine.empty() ? "" : "\n") +
                                     std::string(entry.secondLine.view());
            EXPECT_EQ(text, expected[i].text);
            EXPECT_LE(std::abs(std::llround(entry.startSeconds * 1000) - expected[i].start),
                      f.tolerance);
            EXPECT_LE(std::abs(std::llround(entry.finishSeconds * 1000) - expected[i].finish),
                      f.tolerance);
        }
        EXPECT_EQ(imported.report.notice(),
                  "Entries read: " + std::to_string(expected.size()) + ".");
    }
}

// libass, which most players draw ASS with, draws the exported text as typed: braces are no
// override block, a backslash and N no line break, and the word joiner after a backslash nothing.
TEST(ReadBack, AssIsDrawnAsTyped) {
    REQUIRE_PROGRAM("ffmpeg");
    TempFolder dir;
    const auto drawn = [&](const char* first, const char* second = "") {
        EntryList list;
        list.append(makeEntry("00:00:00:000", "00:00:05:000", first, second));
        const std::string file = dir.file("drawn.ass");
        exportSubtitleFile(list, TextCharset::utf8(), file, ExportFormat::AdvancedSubStation);
        return assInk(file, 384, 288);
    };
    const Ink plain = drawn("kept");
    const Ink braces = drawn("{kept}");
    ASSERT_FALSE(plain.empty()) << "libass drew nothing";
    ASSERT_FALSE(braces.empty()) << "the text in braces was hidden";
    EXPECT_GT(braces.width(), plain.width() + 4) << "the braces were not drawn";

    // A slash is drawn as wide as a backslash, on one line.
    const Ink oneLine = drawn("a/Nb/ c/");
    const Ink typed = drawn("a\\Nb\\ c\\");
    const Ink twoLines = drawn("a", "Nb");
    EXPECT_LE(std::abs(typed.height() - oneLine.height()), 1) << "\\N broke the line";
    EXPECT_GT(twoLines.height(), oneLine.height() + 5);
    EXPECT_LE(std::abs(typed.width() - oneLine.width()), 2) << "the word joiner took room";
}
