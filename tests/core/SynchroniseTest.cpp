// The synchronisation of a whole list on made-up speech: offsets of seconds and of minutes,
// frame-rate ratios, a part cut out, entries missing, starts a little off; and the cases where
// it must find nothing.
#include "core/Synchronise.h"
#include "core/Fft.h"
#include "core/SpeechFrames.h"
#include "core/TimeDigits.h"
#include "tests/core/TestEntries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

// Random numbers that come out alike with every standard library.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    // Uniform in [from, to].
    std::int64_t between(std::int64_t from, std::int64_t to) {
        return from + static_cast<std::int64_t>(m_engine() % std::uint64_t(to - from + 1));
    }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::mt19937 m_engine;
};

// A film's speech and the list that times it truly: sentences of 0.8 to 4 s with pauses of
// 0.3 to 4 s; the speech starts a little after each entry and ends a little before it, and is
// heard where no entry is (music, a shout) and missed within some entries (a whisper).
struct Film {
    std::vector<TimeSpan> truth;
    std::vector<std::uint8_t> speech;
};

Film makeFilm(std::int64_t seconds, std::uint32_t seed) {
    Dice dice(seed);
    Film film;
    film.speech.assign(static_cast<std::size_t>(seconds * kSpeechFramesPerSecond), 0);
    const auto mark = [&](std::int64_t from, std::int64_t to, std::uint8_t value) {
        for (std::int64_t ms = from; ms < to; ms += kSpeechFrameMilliseconds) {
            const auto frame = static_cast<std::size_t>(ms / kSpeechFrameMilliseconds);
            if (frame < film.speech.size())
                film.speech[frame] = value;
        }
    };
    std::int64_t at = dice.between(5000, 9000);
    while (at < seconds * 1000 - 6000) {
        const std::int64_t length = dice.between(800, 4000);
        film.truth.push_back({at, at + length});
        mark(at + dice.between(0, 120), at + length - dice.between(0, 200), 1);
        if (dice.chance(20)) {
            const std::int64_t gap = at + dice.between(300, length - 300);
            mark(gap, gap + dice.between(100, 300), 0);
        }
        at += length + dice.between(300, 4000);
        if (dice.chance(10)) {
            // Something heard between the lines.
            mark(at - 250, at - 100, 1);
        }
    }
    return film;
}

struct Distortion {
    const char* name;
    double ratio = 1;
    std::int64_t offset = 0;
    // From this time on (true time, ms) entries move by `cutOffset` more, and those within
    // `cutLength` after it are gone: a part of the video cut out of the list's version.
    std::int64_t cutAt = -1;
    std::int64_t cutLength = 0;
    std::int64_t cutOffset = 0;
    int missingPercent = 0;
    std::int64_t jitter = 0;
};

struct Distorted {
    std::unique_ptr<EntryList> list;
    // The true times of the entries that are left, in their order.
    std::vector<TimeSpan> truth;
};

Distorted distort(const Film& film, const Distortion& d, std::uint32_t seed) {
    Dice dice(seed);
    Distorted out;
    out.list = std::make_unique<EntryList>();
    for (const TimeSpan& span : film.truth) {
        if (d.cutAt >= 0 && span.start >= d.cutAt && span.start < d.cutAt + d.cutLength)
            continue;
        if (dice.chance(d.missingPercent))
            continue;
        const std::int64_t extra = d.cutAt >= 0 && span.start >= d.cutAt ? d.cutOffset : 0;
        const auto place = [&](std::int64_t t) {
            // The inverse of what the synchronisation should find: true = ratio * old + offset.
            return std::llround(double(t - d.offset - extra) / d.ratio);
        };
        const std::int64_t jitter = d.jitter > 0 ? dice.between(-d.jitter, d.jitter) : 0;
        const std::int64_t start = place(span.start) + jitter;
        const std::int64_t finish = place(span.finish) + jitter;
        // Before the start of that version of the film.
        if (start < 0)
            continue;
        out.list->append(makeEntry(timeText(digitsFromMilliseconds(start)),
                                   timeText(digitsFromMilliseconds(finish)), "line"));
        out.truth.push_back(span);
    }
    return out;
}

std::vector<TimeSpan> spansOf(const EntryList& list) {
    std::vector<TimeSpan> spans;
    for (int i = 0; i < list.count(); ++i)
        spans.push_back(
            {millisecondsOf(list.at(i).startSeconds), millisecondsOf(list.at(i).finishSeconds)});
    return spans;
}

// The share of entries whose start lands within 100 ms of the truth.
double shareWithin100ms(const Distorted& distorted, const Synchronisation& sync) {
    std::vector<std::int64_t> starts;
    for (const TimeSpan& span : spansOf(*distorted.list))
        starts.push_back(span.start);
    for (const NewTimes& t : sync.retiming.times)
        starts[static_cast<std::size_t>(t.index)] = t.start;
    int near = 0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        near += std::abs(starts[i] - distorted.truth[i].start) <= 100;
    return double(near) / double(starts.size());
}

} // namespace

TEST(Synchronise, FindsOffsetsRatiosAndCutsOnMadeUpSpeech) {
    const struct {
        Distortion distortion;
        double least;
        std::size_t parts;
    } cases[] = {
        {{.name = "3.4 s early", .offset = 3400, .jitter = 40}, 0.95, 1},
        {{.name = "7 min late", .offset = -420000, .jitter = 40}, 0.95, 1},
        {{.name = "3 min 12 s early, a fifth missing",
          .offset = 192000,
          .missingPercent = 20,
          .jitter = 40},
         0.95,
         1},
        {{.name = "timed at 25 for 23.976",
          .ratio = 25 / (24000.0 / 1001),
          .offset = 1500,
          .jitter = 40},
         0.95,
         1},
        {{.name = "timed at 23.976 for 25",
          .ratio = (24000.0 / 1001) / 25,
          .offset = -2000,
          .jitter = 40},
         0.95,
         1},
        {{.name = "timed at 30 for 29.97", .ratio = 30 / (30000.0 / 1001), .jitter = 40}, 0.95, 1},
        {{.name = "a slightly fast recording", .ratio = 1.0023, .offset = 800, .jitter = 40},
         0.95,
         1},
        {{.name = "35 s cut out after 9 min",
          .offset = 2500,
          .cutAt = 540000,
          .cutLength = 35000,
          .cutOffset = 35000,
          .jitter = 40},
         0.90,
         2},
        {{.name = "an advert of 2 min added after 11 min",
          .offset = -1200,
          .cutAt = 660000,
          .cutOffset = 120000,
          .missingPercent = 10,
          .jitter = 40},
         0.90,
         2},
    };
    const Film film = makeFilm(20 * 60, 29);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distortion.name);
        const Distorted distorted = distort(film, c.distortion, 7);
        const Synchronisation sync = synchronise(*distorted.list, film.speech);
        ASSERT_EQ(sync.finding.verdict, SyncVerdict::Found);
        EXPECT_EQ(sync.retiming.refusal, RetimeRefusal::None);
        const double share = shareWithin100ms(distorted, sync);
        EXPECT_GE(share, c.least);
        // The figure itself, for the record of how close it comes.
        std::printf("%s: %.1f%% of starts within 100 ms\n", c.distortion.name, share * 100);
        EXPECT_EQ(sync.finding.parts.size(), c.parts);
        EXPECT_NEAR(sync.finding.ratio, c.distortion.ratio, 0.0002);
        EXPECT_GT(sync.finding.agreement, sync.finding.agreementBefore);
    }
}

TEST(Synchronise, ListTimedRightStaysAsItIs) {
    const Film film = makeFilm(10 * 60, 3);
    const Distorted distorted = distort(film, {.name = "none"}, 1);
    const Synchronisation sync = synchronise(*distorted.list, film.speech);
    ASSERT_EQ(sync.finding.verdict, SyncVerdict::Found);
    EXPECT_EQ(sync.finding.ratio, 1.0);
    ASSERT_EQ(sync.finding.parts.size(), 1u);
    EXPECT_LE(std::abs(sync.finding.parts[0].offset), 30);
}

TEST(Synchronise, SaysWhenThereIsNothingToGoBy) {
    const Film film = makeFilm(10 * 60, 5);
    const Distorted distorted = distort(film, {.name = "early", .offset = 5000}, 1);

    const std::vector<std::uint8_t> silence(film.speech.size(), 0);
    EXPECT_EQ(synchronise(*distorted.list, silence).finding.verdict, SyncVerdict::NoSpeech);

    const EntryList empty;
    EXPECT_EQ(synchronise(empty, film.speech).finding.verdict, SyncVerdict::NoEntries);

    // Another film's speech: entries fit it nowhere better than chance would.
    const Film other = makeFilm(10 * 60, 6);
    const Synchronisation unrelated = synchronise(*distorted.list, other.speech);
    EXPECT_EQ(unrelated.finding.verdict, SyncVerdict::PoorAgreement);
    EXPECT_TRUE(unrelated.retiming.times.empty());
}

TEST(Synchronise, ReferenceListStandsForTheSpeech) {
    const Film film = makeFilm(15 * 60, 11);
    const Distorted reference = distort(film, {.name = "right"}, 2);
    const Distorted distorted =
        distort(film, {.name = "early", .ratio = 25 / 24.0, .offset = 61000, .jitter = 40}, 3);
    const Synchronisation sync = synchronise(*distorted.list, speechFramesOf(*reference.list));
    ASSERT_EQ(sync.finding.verdict, SyncVerdict::Found);
    EXPECT_GE(shareWithin100ms(distorted, sync), 0.95);
    EXPECT_NEAR(sync.finding.ratio, 25 / 24.0, 1e-9);
    const std::vector<std::string> lines = describeParts(sync.finding);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Part 1: entries 1 to "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(25 to 24)"), std::string::npos) << lines[0];
}

TEST(SpeechFrames, EdgesOfEachStretch) {
    const std::vector<std::uint8_t> frames = {0, 1, 1, 0, 0, 1, 0, 1, 1};
    EXPECT_EQ(speechOnsets(frames), (std::vector<double>{0.01, 0.05, 0.07}));
    EXPECT_EQ(speechEnds(frames), (std::vector<double>{0.03, 0.06, 0.09}));
    EXPECT_TRUE(speechOnsets({}).empty());
}

TEST(Fft, MatchesTheSumItStandsFor) {
    const std::size_t n = 64;
    std::vector<std::complex<float>> data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = {float(std::sin(0.3 * double(i)) + 0.1 * double(i % 7)), float(i % 3)};
    const std::vector<std::complex<float>> input = data;
    const Fft fft(n);
    fft.forward(data);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += std::complex<double>(input[i]) *
                   std::polar(1.0, -2 * std::numbers::pi * double(i * k) / double(n));
        EXPECT_NEAR(data[k].real(), sum.real(), 1e-3);
        EXPECT_NEAR(data[k].imag(), sum.imag(), 1e-3);
    }
    fft.inverse(data);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(data[i].real() / float(n), input[i].real(), 1e-4);
}
