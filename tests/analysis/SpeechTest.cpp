// Speech found in a generated film, in the same decoding as its peaks: where it was placed, not
// in the music, tones and noise between; kept in the cache beside the peaks; and a list
// distorted in the ways films and their subtitles drift apart, synchronised back to it.
#include "analysis/AnalysisCache.h"
#include "analysis/AnalysisWorker.h"
#include "core/EntryList.h"
#include "core/Retiming.h"
#include "core/SpeechFrames.h"
#include "core/Synchronise.h"
#include "core/TimeDigits.h"
#include "tests/support/SpeechFilm.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

namespace {

using speechfilm::Film;
using speechfilm::Span;

// Made once: every test reads the same film.
class SpeechTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new TempFolder;
        s_film = new Film(speechfilm::makeFilm(s_folder->path().string(), {.seconds = 180}));
    }
    static void TearDownTestSuite() {
        delete s_film;
        delete s_folder;
    }
    void SetUp() override { ASSERT_TRUE(s_film->failure.empty()) << s_film->failure; }

    static const Film& film() { return *s_film; }

    // The speech the analysis finds in the film, read as the timeline reads its sound.
    static std::vector<std::uint8_t> speechOfFilm(const std::string& cacheFolder = {}) {
        AnalysisWorker analysis(film().file, cacheFolder);
        analysis.requestPeaks();
        analysis.waitUntilIdle();
        EXPECT_EQ(analysis.status().peaks, TaskState::Done);
        return analysis.speech().frames();
    }

private:
    static inline TempFolder* s_folder = nullptr;
    static inline Film* s_film = nullptr;
};

// The share of the frames within `spans` that are speech.
double shareOfSpeech(const std::vector<std::uint8_t>& frames, const std::vector<Span>& spans) {
    std::int64_t on = 0;
    std::int64_t all = 0;
    for (const Span& span : spans) {
        for (std::int64_t ms = span.start; ms < span.finish; ms += kSpeechFrameMilliseconds) {
            const auto frame = static_cast<std::size_t>(ms / kSpeechFrameMilliseconds);
            on += frame < frames.size() && frames[frame] != 0;
            ++all;
        }
    }
    return all > 0 ? double(on) / double(all) : 0;
}

struct Distortion {
    const char* name;
    double ratio = 1;
    std::int64_t offset = 0;
    // Entries from this true time on move by `cutOffset` more, and those starting within
    // `cutLength` after it are gone.
    std::int64_t cutAt = -1;
    std::int64_t cutLength = 0;
    std::int64_t cutOffset = 0;
    int missingPercent = 0;
    std::int64_t jitter = 40;
};

struct Distorted {
    std::unique_ptr<EntryList> list;
    std::vector<Span> truth;
    std::vector<std::string> texts;
};

// The film's true list as a list timed for another version of it: what the synchronisation
// has to undo. true = ratio * distorted + offset.
Distorted distort(const Film& film, const Distortion& d) {
    std::mt19937 random(17);
    Distorted out;
    out.list = std::make_unique<EntryList>();
    for (std::size_t i = 0; i < film.speech.size(); ++i) {
        const Span& span = film.speech[i];
        if (d.cutAt >= 0 && span.start >= d.cutAt && span.start < d.cutAt + d.cutLength)
            continue;
        if (static_cast<int>(random() % 100) < d.missingPercent)
            continue;
        const std::int64_t extra = d.cutAt >= 0 && span.start >= d.cutAt ? d.cutOffset : 0;
        const std::int64_t jitter =
            static_cast<std::int64_t>(random() % std::uint32_t(2 * d.jitter + 1)) - d.jitter;
        const auto place = [&](std::int64_t t) {
            return std::llround(double(t - d.offset - extra) / d.ratio) + jitter;
        };
        if (place(span.start) < 0)
            continue;
        out.list->append(entryFromTimeTexts(timeText(digitsFromMilliseconds(place(span.start))),
                                            timeText(digitsFromMilliseconds(place(span.finish))),
                                            film.texts[i], ""));
        out.truth.push_back(span);
        out.texts.push_back(film.texts[i]);
    }
    return out;
}

} // namespace

TEST_F(SpeechTest, FoundWhereItWasPlacedAndNotInMusicTonesOrNoise) {
    const std::vector<std::uint8_t> frames = speechOfFilm();
    EXPECT_NEAR(double(frames.size()) / kSpeechFramesPerSecond, 180, 0.5);
    const double speech = shareOfSpeech(frames, film().speech);
    const double music = shareOfSpeech(frames, film().music);
    const double tones = shareOfSpeech(frames, film().tones);
    std::vector<Span> quiet;
    std::vector<Span> busy = film().speech;
    busy.insert(busy.end(), film().music.begin(), film().music.end());
    busy.insert(busy.end(), film().tones.begin(), film().tones.end());
    std::sort(busy.begin(), busy.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    std::int64_t at = 0;
    for (const Span& span : busy) {
        // A little way off either side, where the detector's bridging still reaches.
        if (span.start - 400 > at + 400)
            quiet.push_back({at + 400, span.start - 400});
        at = std::max(at, span.finish);
    }
    const double noise = shareOfSpeech(frames, quiet);
    std::printf("speech found: %.1f%% of speech, %.1f%% of music, %.1f%% of tones, %.1f%% of "
                "noise\n",
                speech * 100, music * 100, tones * 100, noise * 100);
    ASSERT_FALSE(film().music.empty());
    ASSERT_FALSE(film().tones.empty());
    EXPECT_GE(speech, 0.85);
    EXPECT_LE(music, 0.05);
    EXPECT_LE(tones, 0.05);
    EXPECT_LE(noise, 0.05);
}

TEST_F(SpeechTest, KeptBesideThePeaks) {
    TempFolder cache;
    const std::string folder = cache.file("cache");
    const std::vector<std::uint8_t> first = speechOfFilm(folder);
    AnalysisWorker again(film().file, folder);
    again.requestPeaks();
    again.waitUntilIdle();
    EXPECT_TRUE(again.status().peaksFromCache);
    EXPECT_EQ(again.speech().frames(), first);

    // Peaks kept without speech, as an earlier version kept them: read again, speech and all.
    const std::optional<FileIdentity> identity = identityOf(film().file);
    ASSERT_TRUE(identity);
    std::filesystem::remove(AnalysisCache(folder).fileName("speech", *identity));
    AnalysisWorker third(film().file, folder);
    third.requestPeaks();
    third.waitUntilIdle();
    EXPECT_FALSE(third.status().peaksFromCache);
    EXPECT_EQ(third.speech().frames(), first);
}

TEST_F(SpeechTest, DistortedListsSynchroniseBackToTheFilm) {
    const struct {
        Distortion distortion;
        double least;
    } cases[] = {
        {{.name = "2.6 s early", .offset = 2600}, 0.95},
        {{.name = "4 min 10 s late", .offset = -250000}, 0.95},
        {{.name = "timed at 25 for 23.976", .ratio = 25 / (24000.0 / 1001), .offset = 700}, 0.95},
        {{.name = "timed at 23.976 for 25", .ratio = (24000.0 / 1001) / 25, .offset = 1800}, 0.95},
        {{.name = "a fifth of the entries missing", .offset = -3300, .missingPercent = 20}, 0.95},
        {{.name = "20 s cut out after 1 min",
          .offset = 1000,
          .cutAt = 60000,
          .cutLength = 20000,
          .cutOffset = 20000},
         0.90},
    };
    const std::vector<std::uint8_t> speech = speechOfFilm();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distortion.name);
        const Distorted distorted = distort(film(), c.distortion);
        const Synchronisation sync = synchronise(*distorted.list, speech);
        ASSERT_EQ(sync.finding.verdict, SyncVerdict::Found);
        ASSERT_EQ(sync.retiming.refusal, RetimeRefusal::None);
        std::vector<std::int64_t> starts;
        for (int i = 0; i < distorted.list->count(); ++i)
            starts.push_back(millisecondsOf(distorted.list->at(i).startSeconds));
        for (const NewTimes& t : sync.retiming.times)
            starts[static_cast<std::size_t>(t.index)] = t.start;
        int near = 0;
        for (std::size_t i = 0; i < starts.size(); ++i)
            near += std::abs(starts[i] - distorted.truth[i].start) <= 100;
        const double share = double(near) / double(starts.size());
        std::printf("%s: %.1f%% of %zu starts within 100 ms, ratio %.6f, %zu parts, agreement "
                    "%.0f%%\n",
                    c.distortion.name, share * 100, starts.size(), sync.finding.ratio,
                    sync.finding.parts.size(), sync.finding.agreement * 100);
        EXPECT_GE(share, c.least);
        EXPECT_NEAR(sync.finding.ratio, c.distortion.ratio, 0.0005);
    }
}
