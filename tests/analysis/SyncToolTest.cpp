// The round-trip tool's --sync-to on a generated film: a list timed for another version of it
// comes back to the speech, or to a reference subtitle file, with its texts and number of
// entries as they were; what was found is one line for each part on stderr.
#include "core/Retiming.h"
#include "core/SubtitleDocument.h"
#include "core/TimeDigits.h"
#include "tests/support/SpeechFilm.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using speechfilm::Film;
using speechfilm::Span;

// The film is made once for the whole suite, because both tools and tests only read it, while
// `m_work` belongs to the fixture object. GoogleTest builds a new fixture for each test, so files
// such as "in.srt" and "out.srt" can have the same names in several tests without one test seeing
// another's.
class SyncTool : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        s_film = new Film(speechfilm::makeFilm(s_folder->path().string(), {.seconds = 150}));
    }
    static void TearDownTestSuite() {
        delete s_film;
        delete s_folder;
    }
    // A film that could not be made leaves its reason in `failure`. A fatal assertion in SetUp
    // keeps the test body from running, so each test reports that reason rather than a confusing
    // mismatch later on.
    void SetUp() override { ASSERT_TRUE(s_film->failure.empty()) << s_film->failure; }

    static const Film& film() { return *s_film; }
    const TempFolder& work() const { return m_work; }

private:
    static inline TempFolder* s_folder = nullptr;
    static inline Film* s_film = nullptr;
    TempFolder m_work;
};

struct ToolRun {
    int status;
    // Its standard error, line by line.
    std::vector<std::string> said;
};

ToolRun runTool(const std::vector<std::string>& args) {
    // The order of the redirections matters: stderr is first pointed at the stdout that is
    // captured, and only then is stdout sent to /dev/null. The other way round, both would be
    // lost. The tool's path arrives as `$0` and its arguments as the quoted `"$@"`, so spaces in
    // paths survive, and `exec` makes the status that of the tool itself.
    std::vector<std::string> all = {"sh", "-c", "exec \"$0\" \"$@\" 2>&1 >/dev/null",
                                    VANTREL_ROUNDTRIP};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun run = runProgram(all);
    ToolRun result{run.status, {}};
    std::size_t at = 0;
    while (at < run.out.size()) {
        std::size_t end = run.out.find('\n', at);
        // A last line without a newline still counts: "a\nb" gives "a" from 0 to 1, then "b" from
        // 2 to the end at 3, and `at` becomes 4, which ends the loop. A newline at the very end
        // adds no empty line.
        if (end == std::string::npos)
            end = run.out.size();
        result.said.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    return result;
}

// The film's lines, each moved as `place` says (nothing for an entry left out), in the
// program's own format, or as SubRip.
template <class Place>
std::string listOf(const Film& film, Place&& place, bool subRip = false) {
    std::string text;
    int number = 0;
    for (std::size_t i = 0; i < film.speech.size(); ++i) {
        // `place` is called exactly once for each span, in film order, and the callers' lambdas
        // count on that to work out indexes. It may return a plain pair, which converts to a
        // filled optional, or an empty optional to drop the entry.
        const std::optional<std::pair<std::int64_t, std::int64_t>> times = place(film.speech[i]);
        if (!times)
            continue;
        std::string start = timeText(digitsFromMilliseconds(times->first));
        std::string finish = timeText(digitsFromMilliseconds(times->second));
        if (subRip) {
            // In "00:00:01:000" the character at 8 is the colon before the milliseconds, the only
            // one that SubRip writes as a comma.
            start[8] = ',';
            finish[8] = ',';
        }
        // The number goes up only for entries that are written, so the list is numbered without
        // gaps even when some are left out.
        text += std::to_string(++number) + "\r\n" + start + " --> " + finish + "\r\n" +
                film.texts[i] + "\r\n\r\n";
    }
    return text;
}

// The seconds of "offset -2.972 s" in a line the tool said.
double offsetSaid(const std::string& line) {
    const std::size_t at = line.find("offset ");
    // The 7 is the length of "offset ", and `stod` stops at the space before the "s". A line
    // without an offset gives 1e9, which fails the caller's EXPECT_NEAR instead of throwing.
    return at == std::string::npos ? 1e9 : std::stod(line.substr(at + 7));
}

// The share of the entries of `file` that start within 100 ms of where the film says, and
// whether its texts are the film's, in order, leaving out those in `missing`.
double shareNearTruth(const std::string& file, const Film& film,
                      const std::vector<std::size_t>& kept) {
    SubtitleDocument document(CharsetFallback{});
    document.startNewList();
    document.readFile(file);
    EXPECT_EQ(document.count(), static_cast<int>(kept.size()));
    // EXPECT_EQ does not leave the function, so this does: with a different count, `kept[i]` could
    // be read past its end or pair entries with the wrong truth. The 0 then fails the caller's
    // check of the share as well.
    if (document.count() != static_cast<int>(kept.size()))
        return 0;
    int near = 0;
    for (int i = 0; i < document.count(); ++i) {
        const SubtitleEntry& entry = document.entries().at(i);
        // `kept` holds, for each entry in the list, its index in the film's speech. With entries 5
        // and 6 left out, entry 5 of the file is compared with span 7 of the film.
        const std::size_t truth = kept[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.firstLine.view(), film.texts[truth]);
        near += std::abs(millisecondsOf(entry.startSeconds) - film.speech[truth].start) <= 100;
    }
    return double(near) / document.count();
}

} // namespace

TEST_F(SyncTool, SynchronisesToTheSpeechOfAFilm) {
    // Timed at 25 for a film at 23.976, and 1 min 40 s late.
    const double ratio = 25 / (24000.0 / 1001);
    std::vector<std::size_t> kept;
    const std::string in =
        work().write("in.srt", listOf(film(), [&](const Span& s) {
                         kept.push_back(kept.size());
                         // This is the inverse of true = ratio * written - 100000. A span that
                         // starts at 4271 ms is written at 104271 / 1.042708 = 100000 ms, and the
                         // tool has to find its way back with an offset of -100 s.
                         return std::make_pair(std::llround(double(s.start + 100000) / ratio),
                                               std::llround(double(s.finish + 100000) / ratio));
                     }));
    const std::string out = work().file("out.srt");
    const ToolRun run = runTool({in, out, "--sync-to", film().file});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.said.size(), 1u);
    // `rfind` with position 0 looks only at the start of the line, so 0 means that the line begins
    // with this text. One ratio and one offset fit the whole list, so a single part must cover
    // every entry.
    EXPECT_EQ(run.said[0].rfind("Part 1: entries 1 to " + std::to_string(kept.size()) + ", ", 0),
              0u)
        << run.said[0];
    EXPECT_NEAR(offsetSaid(run.said[0]), -100, 0.05) << run.said[0];
    EXPECT_NE(run.said[0].find("ratio 1.042708 (25 to 23.976)"), std::string::npos) << run.said[0];
    const double share = shareNearTruth(out, film(), kept);
    std::printf("to the film: %.1f%% of starts within 100 ms\n", share * 100);
    EXPECT_GE(share, 0.95);
}

TEST_F(SyncTool, FindsThePartsOfAListWithAPartCutOut) {
    std::vector<std::size_t> kept;
    std::size_t index = 0;
    const std::string in =
        work().write("in.srt", listOf(film(), [&](const Span& s) {
                         const std::size_t i = index++;
                         std::optional<std::pair<std::int64_t, std::int64_t>> none;
                         if (s.start >= 50000 && s.start < 70000)
                             return none;
                         kept.push_back(i);
                         // 3 s late, and made for a version without the 20 s after 50 s.
                         const std::int64_t moved = s.start >= 70000 ? 3000 - 20000 : 3000;
                         // An entry at 40000 is written at 43000, and one at 75000 at 58000.
                         // Bringing them back takes -3 s and +17 s, the two offsets expected
                         // below. The pair is wrapped in an optional because a lambda without a
                         // stated return type needs the same type from both returns.
                         return std::optional(std::make_pair(s.start + moved, s.finish + moved));
                     }));
    const std::string out = work().file("out.srt");
    const ToolRun run = runTool({in, out, "--sync-to", film().file});
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.said.size(), 2u);
    EXPECT_NEAR(offsetSaid(run.said[0]), -3, 0.05) << run.said[0];
    EXPECT_NEAR(offsetSaid(run.said[1]), 17, 0.05) << run.said[1];
    const double share = shareNearTruth(out, film(), kept);
    std::printf("with a part cut out: %.1f%% of starts within 100 ms\n", share * 100);
    EXPECT_GE(share, 0.90);
}

TEST_F(SyncTool, TakesAReferenceFileAndCombinesWithImportAndExport) {
    const std::string reference = work().write(
        "reference.srt",
        listOf(
            film(), [](const Span& s) { return std::make_pair(s.start, s.finish); }, true));
    // 6.5 s early, as SubRip.
    std::vector<std::size_t> kept;
    const std::string in =
        work().write("in.srt", listOf(
                                   film(),
                                   [&](const Span& s) {
                                       kept.push_back(kept.size());
                                       return std::make_pair(s.start + 6500, s.finish + 6500);
                                   },
                                   true));
    const std::string out = work().file("out.vtt");
    const ToolRun run = runTool({"--import", in, out, "--sync-to", reference, "--export", "vtt"});
    EXPECT_EQ(run.status, 0);
    // Importing puts its own "Entries read" line before the line for the one part.
    ASSERT_EQ(run.said.size(), 2u);
    EXPECT_EQ(run.said[0].rfind("Entries read: ", 0), 0u) << run.said[0];
    // The list was written 6500 ms later than the reference at the same speed, so the offset that
    // brings it back is exactly -6.500 s with a ratio of 1.
    EXPECT_NE(run.said[1].find("offset -6.500 s, ratio 1.000000,"), std::string::npos)
        << run.said[1];
    const std::string vtt = TempFolder::read(out);
    EXPECT_EQ(vtt.rfind("WEBVTT", 0), 0u);
    const std::string first = timeText(digitsFromMilliseconds(film().speech[0].start));
    // WebVTT has a dot before the milliseconds, so "00:00:01:000" is looked for as "00:00:01.000".
    // The first start must come back to the millisecond, not just within a tolerance.
    EXPECT_NE(vtt.find(first.substr(0, 8) + "." + first.substr(9)), std::string::npos) << vtt;
}

TEST_F(SyncTool, ChangesNothingWithoutSpeech) {
    const std::string silence = work().file("silence.m4a");
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "20", "-c:a",
                         "aac", silence}),
              "");
    const std::string list = "1\r\n00:00:01:000 --> 00:00:02:000\r\nline\r\n\r\n";
    const std::string in = work().write("in.srt", list);
    const std::string out = work().file("out.srt");
    const ToolRun run = runTool({in, out, "--sync-to", silence});
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.said.size(), 1u);
    EXPECT_EQ(run.said[0], "Error: No speech was found to synchronise to! Nothing was changed.");
    // The output is written even though the status is 1, and holds the input unchanged.
    EXPECT_EQ(TempFolder::read(out), list);

    // A file that cannot be read at all must give a different message from one that is readable
    // but silent.
    const ToolRun unreadable = runTool({in, out, "--sync-to", work().file("none.mkv")});
    EXPECT_EQ(unreadable.status, 1);
    ASSERT_EQ(unreadable.said.size(), 1u);
    EXPECT_EQ(unreadable.said[0],
              "Error: Neither speech nor subtitles could be read from " + work().file("none.mkv"));
}
