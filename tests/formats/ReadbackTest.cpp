// Exports read back by the programs people use, ffmpeg and mpv, and by our own import.
#include "tests/formats/ReadBack.h"
#include "core/Export.h"
#include "formats/SubtitleImport.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One of each case an exporter treats apart; markup that SubRip would read as a tag only where
// `withMarkup`, since SubRip has no way to write it as text.
void fillHandMade(EntryList& list, bool withMarkup) {
    list.append(makeEntry("00:00:00:500", "00:00:02:250", "Hello", "world"));
    list.append(makeEntry("00:01:03:000", "00:01:04:500", "One line"));
    list.append(makeEntry("00:02:00:000", "00:02:01:000", "", "second only"));
    list.append(makeEntry("00:02:30:000", "00:02:31:000", "", " "));
    list.append(makeEntry("00:03:00:000", "00:03:02:000", "1 < 2 & 3", "R&D"));
    if (withMarkup)
        list.append(makeEntry("00:04:00:000", "00:04:02:000", "<i>no tag</i> & a > b", "x->y"));
    list.append(makeEntry("00:05:00:001", "00:05:00:104", "short"));
    list.append(makeEntry("99:59:58:000", "99:59:59:999", "last"));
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
        fillHandMade(list, f.format != ExportFormat::SubRip);
        exportSubtitleFile(list, TextCharset::utf8(), dir.file(f.name), f.format);
        expectReadBack(dir.file(f.name), expectedCues(list, TextCharset::utf8()), f.tolerance, dir);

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
        fillHandMade(list, f.format != ExportFormat::SubRip);
        exportSubtitleFile(list, TextCharset::utf8(), dir.file(f.name), f.format);
        const ImportedSubtitles imported = importSubtitles(dir.file(f.name));
        // A blank first line comes back as nothing above the second; an entry that shows
        // nothing was not exported.
        const std::vector<Cue> expected = expectedCues(list, TextCharset::utf8());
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
