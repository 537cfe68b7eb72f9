// Real subtitle files, kept outside the repository: each imports as ffmpeg reads it, and each
// imported list exported in every format reads back the same in ffmpeg and mpv.
#include "core/Export.h"
#include "core/SubtitleDocument.h"
#include "formats/ImportError.h"
#include "formats/SubtitleImport.h"
#include "tests/formats/ReadBack.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path corpus = VANTREL_CORPUS_DIR;

// A macro and not a function, because ASSERT_TRUE returns from the function it stands in: in a
// helper it would leave only the helper, and the test would go on to corpusFiles(), where
// directory_iterator throws on a missing folder.
#define REQUIRE_CORPUS()                                                                           \
    ASSERT_TRUE(fs::is_directory(corpus))                                                          \
        << "the subtitle corpus is missing: no folder " << corpus << " (set VANTREL_CORPUS_DIR)"

// Takes only regular files directly in the folder whose extension is exactly .srt; subfolders and
// names in .SRT are passed over.
std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    for (const auto& item : fs::directory_iterator(corpus))
        if (item.is_regular_file() && item.path().extension() == ".srt")
            files.push_back(item.path());
    // directory_iterator promises no order, so the sort keeps failures in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

// The start and finish of each cue ffprobe finds, in milliseconds, in its order.
std::vector<std::pair<std::int64_t, std::int64_t>> ffprobeTimes(const fs::path& file) {
    // Each packet of the first subtitle stream becomes one line of seconds, such as
    // 1.000000|1.500000, which ends up as {1000, 2500}. A file without such packets gives an empty
    // list.
    const ProgramRun run =
        runProgram({"ffprobe", "-v", "quiet", "-select_streams", "s:0", "-show_entries",
                    "packet=pts_time,duration_time", "-of", "compact=p=0:nk=1", file.string()});
    std::vector<std::pair<std::int64_t, std::int64_t>> times;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        const auto bar = line.find('|');
        if (line.empty() || bar == std::string::npos)
            continue;
        const std::int64_t start = std::llround(std::stod(line.substr(0, bar)) * 1000);
        // With no second bar, find gives npos and the count stays huge, so substr simply runs to
        // the end of the line.
        const std::string duration = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
        // A cue of no length shows its duration as N/A.
        const std::int64_t length =
            duration == "N/A" ? 0 : std::llround(std::stod(duration) * 1000);
        times.emplace_back(start, start + length);
    }
    return times;
}

} // namespace

TEST(CorpusImport, EveryFileGivesTheCuesFfmpegReads) {
    REQUIRE_CORPUS();
    REQUIRE_PROGRAM("ffprobe");
    int files = 0;
    for (const fs::path& file : corpusFiles()) {
        SCOPED_TRACE(file.filename().string());
        auto expected = ffprobeTimes(file);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::int64_t, std::int64_t>> imported;
        int endsBeforeStart = 0;
        try {
            const ImportedSubtitles result = importSubtitles(file.string());
            endsBeforeStart = result.report.endsBeforeStart;
            EXPECT_EQ(result.report.notTaken(), endsBeforeStart);
            for (const SubtitleEntry& e : result.entries)
                imported.emplace_back(std::llround(e.startSeconds * 1000),
                                      std::llround(e.finishSeconds * 1000));
        } catch (const ImportError& error) {
            EXPECT_TRUE(expected.empty()) << error.text();
        }
        // FFmpeg gives a cue that ends before it starts the next cue's start as its finish; the
        // import leaves such cues out and says how many. Every other cue is as FFmpeg reads it.
        EXPECT_EQ(imported.size() + static_cast<std::size_t>(endsBeforeStart), expected.size());
        auto all = expected;
        auto taken = imported;
        std::sort(all.begin(), all.end());
        std::sort(taken.begin(), taken.end());
        EXPECT_TRUE(std::includes(all.begin(), all.end(), taken.begin(), taken.end()))
            << testing::PrintToString(imported);
        if (endsBeforeStart == 0) {
            EXPECT_EQ(imported, expected);
        }
        ++files;
    }
    EXPECT_GT(files, 20);
}

TEST(CorpusExport, EveryImportedFileReadsBackInFfmpegAndMpv) {
    REQUIRE_CORPUS();
    REQUIRE_PROGRAM("ffmpeg");
    REQUIRE_PROGRAM("mpv");
    for (const fs::path& file : corpusFiles()) {
        SCOPED_TRACE(file.filename().string());
        SubtitleDocument document;
        try {
            document.takeImported(importSubtitles(file.string()).entries);
        } catch (const ImportError&) {
            continue; // no subtitle file at all, which the test above checks
        }
        // The tolerance is in milliseconds. SubRip and WebVTT store whole milliseconds, but ASS
        // stores hundredths of a second, so 1.234 s can not come back exactly.
        for (const auto& [format, name, tolerance] :
             {std::tuple{ExportFormat::SubRip, "out.srt", 0},
              std::tuple{ExportFormat::WebVtt, "out.vtt", 0},
              std::tuple{ExportFormat::AdvancedSubStation, "out.ass", 10}}) {
            SCOPED_TRACE(name);
            // A new folder for each format, as expectReadBack also puts its probe script, times
            // and silent clip there under fixed names.
            TempFolder dir;
            document.exportTo(dir.file(name), format);
            std::vector<Cue> expected = expectedCues(document.entries(), document.charset());
            expectReadBack(dir.file(name), expected, tolerance, dir);
        }
    }
}
