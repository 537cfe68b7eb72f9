// The media analysis on files that ffmpeg makes at test time: peaks where the sound is, keyframes
// of a known GOP, a hard cut, the cache, and files with no sound to read.
#include "analysis/AnalysisCache.h"
#include "analysis/AnalysisWorker.h"
#include "analysis/AudioDecoder.h"
#include "analysis/PeakBuilder.h"
#include "analysis/SonogramBuilder.h"
#include "core/SpeechFrames.h"
#include "tests/support/Listener.h"
#include "tests/support/Programs.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Four seconds of a 440 Hz tone at half of full scale from 1 to 2 s and from 3 to 3.5 s, silence
// elsewhere, in AAC beside a small picture.
std::string makeTones(const TempFolder& folder, const std::string& name = "tones.mp4") {
    const std::string file = folder.file(name);
    // The two between() terms give 1 or 0, so their sum is non-zero inside either tone and picks
    // the sine. The commas are escaped because the filter parser would otherwise take each as the
    // start of another filter.
    const std::string failure = runFfmpeg({"-f",
                                           "lavfi",
                                           "-i",
                                           "aevalsrc=if(between(t\\,1\\,2)+between(t\\,3\\,3.5)\\,"
                                           "0.5*sin(2*PI*440*t)\\,0):s=48000:d=4",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc=duration=4:size=160x120:rate=25",
                                           "-c:a",
                                           "aac",
                                           "-b:a",
                                           "128k",
                                           "-c:v",
                                           "mpeg4",
                                           "-g",
                                           "25",
                                           "-bf",
                                           "0",
                                           "-shortest",
                                           file});
    // ASSERT_* needs a function that returns void, so this records the failure and goes on. The
    // caller still gets the path, though there may be no usable clip behind it.
    if (!failure.empty())
        ADD_FAILURE() << failure;
    return file;
}

// Requests have to be made before this call: the status is taken once the worker has run out of
// work, so a state read from it is the final one.
MediaAnalysis::Status analysed(MediaAnalysis& analysis) {
    analysis.waitUntilIdle();
    return analysis.status();
}

// The time at which a column starts. The cast comes before the division, so that columns within
// one second do not all fall on the same whole number.
double seconds(std::size_t column) {
    return static_cast<double>(column) / AudioPeaks::kColumnsPerSecond;
}

// Levels are stored as 16-bit parts of full scale: 65535 gives 1.0, and a tone at half of full
// scale comes out near 32768, or 0.5.
double fraction(std::uint16_t value) {
    return value / 65535.0;
}

} // namespace

TEST(Peaks, LoudWhereTheToneIsAndSilentElsewhere) {
    TempFolder folder;
    const std::string clip = makeTones(folder);
    AnalysisWorker analysis(clip, "");
    analysis.requestPeaks();
    const MediaAnalysis::Status status = analysed(analysis);
    ASSERT_EQ(status.peaks, TaskState::Done);
    // The progress has to end at exactly 1, not merely close to it, so no tolerance is given.
    EXPECT_EQ(status.peaksDone, 1.0);
    EXPECT_FALSE(status.peaksFromCache);
    const AudioPeaks& peaks = analysis.peaks();
    EXPECT_NEAR(seconds(peaks.count()), 4.0, 0.05);
    // Away from the edges by 50 ms, for the encoder's smearing.
    for (std::size_t c = 0; c < peaks.count(); ++c) {
        const double t = seconds(c);
        const PeakColumn column = peaks.span(c, c + 1);
        SCOPED_TRACE(t);
        // A column between the two sets of limits counts as neither and goes unchecked: one at
        // 0.97 s is too late for the silence before the tone and too early for the tone itself.
        const bool tone = (t > 1.05 && t < 1.95) || (t > 3.05 && t < 3.45);
        const bool silence = t < 0.95 || (t > 2.05 && t < 2.95) || t > 3.55;
        if (tone) {
            EXPECT_NEAR(fraction(column.peak), 0.5, 0.05);
            // The RMS of a sine is its amplitude divided by the square root of 2, here 0.5 / 1.414
            // = 0.354.
            EXPECT_NEAR(fraction(column.rms), 0.5 / std::sqrt(2.0), 0.04);
        } else if (silence) {
            EXPECT_LT(fraction(column.peak), 0.01);
        }
    }
    // A span over tone and silence has the tone's peak and an RMS between the two.
    const PeakColumn whole = peaks.span(0, peaks.count());
    EXPECT_NEAR(fraction(whole.peak), 0.5, 0.05);
    // The tone fills 1.5 of the 4 seconds, so the mean square shrinks by 1.5 / 4 and the RMS by
    // the root of that: 0.354 * 0.612 = 0.217. Averaging the columns' RMS values directly would
    // give 0.133 and fail.
    EXPECT_NEAR(fraction(whole.rms), 0.5 / std::sqrt(2.0) * std::sqrt(1.5 / 4), 0.03);
}

TEST(Peaks, SpansOfManyColumnsAgreeWithTheColumns) {
    AudioPeaks peaks;
    std::vector<PeakColumn> columns;
    // The peaks rise all the way to 36963 at the last column, while the RMS climbs to 29998 at
    // column 566 and falls back to 51 at 567. The pairs need not be possible sound, since only the
    // arithmetic of span() is tested.
    for (int i = 0; i < 1000; ++i)
        columns.push_back({static_cast<std::uint16_t>(i * 37 % 60000),
                           static_cast<std::uint16_t>(i * 53 % 30000)});
    // Added in two uneven parts, so that spans such as 130..997 run across the join at column 300.
    peaks.append(columns.data(), 300);
    peaks.append(columns.data() + 300, 700);
    const struct {
        std::size_t first, last;
    } spans[] = {{0, 1}, {5, 70}, {63, 129}, {0, 1000}, {130, 997}, {999, 5000}, {10, 10}};
    // Each span is worked out again column by column and compared with what span() returns. Two of
    // them test the limits: 999..5000 runs past the end and covers just the last column, and
    // 10..10 covers nothing and has to give zeros.
    for (const auto& span : spans) {
        SCOPED_TRACE(testing::Message() << span.first << ".." << span.last);
        const std::size_t last = std::min<std::size_t>(span.last, 1000);
        std::uint16_t peak = 0;
        double squares = 0;
        for (std::size_t i = span.first; i < last; ++i) {
            peak = std::max(peak, columns[i].peak);
            // RMS values combine through their squares: the root of the mean square over the
            // columns is the RMS of the whole span.
            squares += fraction(columns[i].rms) * fraction(columns[i].rms);
        }
        const PeakColumn got = peaks.span(span.first, span.last);
        EXPECT_EQ(got.peak, peak);
        // The empty span would divide by zero here, so its expected RMS is set to 0.
        const double rms = last > span.first ? std::sqrt(squares / (last - span.first)) : 0;
        // The result is rounded to 16 bits, so it cannot match the doubles exactly; 1e-4 allows
        // about 6.5 steps of 1/65535.
        EXPECT_NEAR(fraction(got.rms), rms, 1e-4);
    }
}

TEST(Keyframes, AKnownGopIsFoundExactlyFromTheContainer) {
    TempFolder folder;
    // A keyframe every 12 frames at 25 a second, and no others.
    for (const char* container : {"mp4", "mkv", "avi", "ts"}) {
        SCOPED_TRACE(container);
        const std::string clip = folder.file(std::string("gop.") + container);
        // The huge scene threshold keeps the encoder from adding keyframes of its own where the
        // picture changes, and without B-frames the pictures are stored in the order they are
        // shown.
        const std::string failure =
            runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=6:size=160x120:rate=25", "-c:v",
                       "mpeg4", "-g", "12", "-bf", "0", "-sc_threshold", "1000000000", clip});
        ASSERT_EQ(failure, "");
        AnalysisWorker analysis(clip, "");
        // Nothing was requested: the facts, keyframes included, are read for each file without
        // being asked for.
        ASSERT_EQ(analysed(analysis).facts, TaskState::Done);
        const MediaFacts facts = analysis.facts();
        EXPECT_TRUE(facts.hasVideo);
        EXPECT_FALSE(facts.hasAudio);
        EXPECT_NEAR(facts.frameRate, 25.0, 1e-6);
        EXPECT_NEAR(facts.duration, 6.0, 0.1);
        // Six seconds at 25 a second are 150 frames, so keyframes fall on frames 0, 12, 24 and so
        // on up to 144: 13 of them, the last at 5.76 s. The loop below relies on this count to
        // pair each time with its index.
        ASSERT_EQ(facts.keyframes.size(), 13u);
        for (std::size_t i = 0; i < facts.keyframes.size(); ++i)
            EXPECT_NEAR(facts.keyframes[i], i * 12 / 25.0, 1e-3) << "keyframe " << i;
    }
}

TEST(SceneCuts, OneHardCutIsFoundWithinOneFrame) {
    TempFolder folder;
    // The group of 250 pictures is longer than the clip's 100, so no regularly spaced keyframe
    // falls on the cut and hints at it.
    const std::string clip = folder.file("cut.mp4");
    // Two seconds of the moving test picture, then colour bars: one cut at 2 s.
    ASSERT_EQ(
        runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=320x240:rate=25", "-f", "lavfi",
                   "-i", "smptebars=duration=2:size=320x240:rate=25", "-filter_complex",
                   "[0:v][1:v]concat=n=2:v=1:a=0", "-c:v", "mpeg4", "-g", "250", "-bf", "0", clip}),
        "");
    // The cache gets a folder apart from the clip's, so that the count of entries below takes in
    // only what the analysis kept.
    TempFolder cache;
    AnalysisWorker analysis(clip, cache.path().string());
    analysis.requestSceneCuts();
    const MediaAnalysis::Status status = analysed(analysis);
    ASSERT_EQ(status.sceneCuts, TaskState::Done);
    const std::vector<double> cuts = analysis.sceneCuts();
    ASSERT_EQ(cuts.size(), 1u);
    // One frame lasts 0.04 s; the extra 1e-6 keeps a cut exactly one frame away from failing
    // through rounding.
    EXPECT_NEAR(cuts[0], 2.0, 1 / 25.0 + 1e-6);

    // Kept, and read back the same on the next opening.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 1);
    AnalysisWorker again(clip, cache.path().string());
    again.requestSceneCuts();
    ASSERT_EQ(analysed(again).sceneCuts, TaskState::Done);
    // The doubles are compared exactly, so the times have to pass through the cache without being
    // rounded.
    EXPECT_EQ(again.sceneCuts(), cuts);
}

TEST(Sonogram, TheToneShowsInItsBandAndSilenceShowsNothing) {
    TempFolder folder;
    const std::string clip = makeTones(folder);
    AnalysisWorker analysis(clip, "");
    analysis.requestSonogram();
    ASSERT_EQ(analysed(analysis).sonogram, TaskState::Done);
    // The bands are spaced evenly in the logarithm of the frequency, so the band is the tone's
    // share of that range times the number of bands, rounded down. A tone at the geometric mean of
    // the two limits would land in the middle band.
    const int band =
        static_cast<int>(std::floor(Sonogram::kBands * std::log(440 / Sonogram::kLowestHz) /
                                    std::log(Sonogram::kHighestHz / Sonogram::kLowestHz)));
    analysis.sonogram().read([&](const Sonogram::View& view) {
        EXPECT_NEAR(static_cast<double>(view.count()) / Sonogram::kColumnsPerSecond, 4.0, 0.1);
        // The times asked for lie in the middle of the first tone and of the silence after it,
        // half a second from the nearest edge, so neither the encoder's smearing nor the analysis
        // of neighbouring sound reaches them.
        const auto at = [&](double t) {
            return view.column(static_cast<std::size_t>(t * Sonogram::kColumnsPerSecond));
        };
        const std::uint8_t* tone = at(1.5);
        // The loudest band has to be the computed one exactly; a neighbour does not pass.
        EXPECT_EQ(std::max_element(tone, tone + Sonogram::kBands) - tone, band);
        EXPECT_GT(tone[band], 200); // 6 dB below full scale
        EXPECT_LT(tone[Sonogram::kBands - 1], tone[band] / 2);
        const std::uint8_t* silence = at(2.5);
        EXPECT_LT(*std::max_element(silence, silence + Sonogram::kBands), 40);
    });
}

// A stream whose time stamps jump over two seconds: both pictures of the sound leave the gap
// silent and show the later sound at its time.
TEST(Sonogram, FollowsAGapInTheStreamAsTheWaveformDoes) {
    // The tone is made at the sonogram builder's own rate and given straight to both builders,
    // with no file or decoder between, so the time stamps are exactly those set here.
    constexpr int rate = SonogramBuilder::kSampleRate;
    std::vector<float> tone(rate);
    for (int i = 0; i < rate; ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / rate));
    const float* planes[] = {tone.data()};
    AudioPeaks peaks;
    Sonogram sonogram;
    PeakBuilder waveform(peaks);
    SonogramBuilder bands(sonogram);
    // Each block holds one second of sound. The first ends at 1 s and the second starts at 3 s,
    // which leaves a gap of two seconds and a total length of 4 s.
    for (const double start : {0.0, 3.0}) {
        const AudioBlock block{planes, 1, rate, rate, start};
        waveform.add(block);
        bands.add(block);
    }
    // Both builders are told that the sound has ended before anything is read, so the lengths and
    // levels below are those of the complete stream.
    waveform.finish();
    bands.finish();

    const auto loudness = [&](double t) {
        std::uint8_t loudest = 0;
        // A failed ASSERT_LT leaves only the inner function, which returns void as the macro
        // needs. The column is then not touched, and loudness() returns 0.
        sonogram.read([&](const Sonogram::View& view) {
            const auto index = static_cast<std::size_t>(t * Sonogram::kColumnsPerSecond);
            ASSERT_LT(index, view.count());
            // A column the gap's silence skipped is no louder than silence.
            if (const std::uint8_t* column = view.column(index))
                loudest = *std::max_element(column, column + Sonogram::kBands);
        });
        return loudest;
    };
    const auto peakAt = [&](double t) {
        const auto column = static_cast<std::size_t>(t * AudioPeaks::kColumnsPerSecond);
        return peaks.span(column, column + 1).peak;
    };
    EXPECT_NEAR(static_cast<double>(sonogram.count()) / Sonogram::kColumnsPerSecond, 4.0, 0.1);
    EXPECT_NEAR(static_cast<double>(peaks.count()) / AudioPeaks::kColumnsPerSecond, 4.0, 0.1);
    for (const double sound : {0.5, 3.5}) {
        EXPECT_GT(loudness(sound), 200) << sound;
        // A peak of 30000 is 0.46 of full scale, a little below the tone's 0.5.
        EXPECT_GT(peakAt(sound), 30000) << sound;
    }
    for (const double gap : {1.5, 2.5}) {
        EXPECT_LT(loudness(gap), 40) << gap;
        // The peak is exactly zero here, unlike in the encoded clip above, because no sound was
        // ever given for the gap.
        EXPECT_EQ(peakAt(gap), 0) << gap;
    }
}

TEST(Analysis, FilesWithoutReadableSoundEndAsFailedAndTheRestGoesOn) {
    TempFolder folder;
    const std::string tones = makeTones(folder);
    // ffmpeg writes an MP4's index after the media data unless told otherwise, so the first half
    // of this file has sound in it but nothing that says where.
    const std::string content = TempFolder::read(tones);
    const std::string silentVideo = folder.file("silent.mp4");
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=25", "-c:v",
                         "mpeg4", "-g", "25", silentVideo}),
              "");
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. An analysis that opened it would hang the test rather than fail it.
    const std::string fifo = folder.file("fifo.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Files that name others: a FIFO would never answer, and an address would be fetched.
    const std::string segment = folder.file("segment.ts");
    ASSERT_EQ(::mkfifo(segment.c_str(), 0600), 0);
    // Listens on this machine, so that an attempt to fetch the playlist's address is noticed at
    // the end of the test.
    const Listener listener;
    const std::string address = "http://127.0.0.1:" + std::to_string(listener.port()) + "/a.ts";
    // A complete HLS playlist of one ten-second segment. The end mark says that no more segments
    // will follow, so a reader has no cause to come back for more.
    const auto playlist = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + entry +
               "\n#EXT-X-ENDLIST\n";
    };
    // Only the state of the facts differs between the cases: the silent video can be read as a
    // video and just lacks sound. Peaks and sonogram have to fail in all of them.
    const struct {
        const char* name;
        std::string file;
        TaskState facts;
    } cases[] = {
        {"a video without sound", silentVideo, TaskState::Done},
        {"a text file", folder.write("notes.mp4", "1\n00:00:01:000 --> 00:00:02:000\nHi\n"),
         TaskState::Failed},
        {"random bytes", folder.write("noise.mkv", std::string(100000, '\x5a')), TaskState::Failed},
        {"the first half of a clip",
         folder.write("half.mp4", content.substr(0, content.size() / 2)), TaskState::Failed},
        {"a folder", folder.path().string(), TaskState::Failed},
        // Never opened: opening one would wait for a writer that never comes.
        {"a FIFO", fifo, TaskState::Failed},
        {"no file at all", folder.file("missing.mp4"), TaskState::Failed},
        {"a playlist of a FIFO", folder.write("list.mp4", playlist(segment)), TaskState::Failed},
        {"a concatenation of a FIFO",
         folder.write("concat.mp4", "ffconcat version 1.0\nfile '" + segment + "'\n"),
         TaskState::Failed},
        {"a playlist of an address", folder.write("remote.mp4", playlist(address)),
         TaskState::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one cache path, which is not created here, so its absence after the loop
        // shows that none of the failures left anything behind.
        AnalysisWorker analysis(c.file, folder.file("cache"));
        analysis.requestPeaks();
        analysis.requestSonogram();
        const MediaAnalysis::Status status = analysed(analysis);
        EXPECT_EQ(status.facts, c.facts);
        EXPECT_EQ(status.peaks, TaskState::Failed);
        EXPECT_EQ(status.sonogram, TaskState::Failed);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("cache")));
    EXPECT_FALSE(listener.wasCalled());
}

// Six seconds of a tone whose time stamps jump by 2,000,000 s after the third: the waveform and
// the sonogram show both halves at their times, and the silence between them costs nothing.
TEST(Analysis, AJumpOfTheSoundsClockCostsNeitherRoomNorTime) {
    TempFolder folder;
    const std::string clip = folder.file("jump.opus");
    // From 3 s on, the filter adds 2,000,000 s, turned into ticks by dividing by the time base, to
    // each time stamp. The sound made at 4.5 s therefore stands at 2,000,004.5 s, while that at
    // 1.5 s stays where it was.
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-af",
                         "asetpts='PTS+if(gte(T,3),2000000/TB,0)'", "-c:a", "libopus", "-b:a",
                         "64k", clip}),
              "");
    constexpr double jump = 2000000;
    AnalysisWorker analysis(clip, folder.file("cache"));
    analysis.requestPeaks();
    analysis.requestSonogram();
    const MediaAnalysis::Status status = analysed(analysis);
    ASSERT_EQ(status.peaks, TaskState::Done);
    ASSERT_EQ(status.sonogram, TaskState::Done);

    const AudioPeaks& peaks = analysis.peaks();
    EXPECT_NEAR(static_cast<double>(peaks.count()) / AudioPeaks::kColumnsPerSecond, jump + 6, 1);
    const auto peakAt = [&](double t) {
        const auto column = static_cast<std::size_t>(t * AudioPeaks::kColumnsPerSecond);
        return peaks.span(column, column + 1).peak;
    };
    // The sine source plays at an eighth of full scale, about 8190 of 65535, so 5000 leaves room
    // for what the encoder changes.
    EXPECT_GT(peakAt(1.5), 5000);
    EXPECT_GT(peakAt(jump + 4.5), 5000);
    EXPECT_EQ(peakAt(1000), 0);
    // One span over more than two million seconds still has to find the sound at its ends.
    EXPECT_GE(peaks.span(0, peaks.count()).peak, peakAt(1.5));
    // What is held is the six seconds, and the room made ahead for at most four hours.
    EXPECT_LT(peaks.memoryBytes(), 16u << 20);
    analysis.sonogram().read([&](const Sonogram::View& view) {
        EXPECT_NEAR(static_cast<double>(view.count()) / Sonogram::kColumnsPerSecond, jump + 6, 1);
        // A null column stands for skipped silence, so the test sees that nothing was stored
        // there, and not merely that the values are low.
        EXPECT_EQ(view.column(static_cast<std::size_t>(1000 * Sonogram::kColumnsPerSecond)),
                  nullptr);
        for (const double sound : {1.5, jump + 4.5}) {
            const std::uint8_t* column =
                view.column(static_cast<std::size_t>(sound * Sonogram::kColumnsPerSecond));
            // The column is read on the next line, so a null one has to end this function first.
            ASSERT_NE(column, nullptr) << sound;
            EXPECT_GT(*std::max_element(column, column + Sonogram::kBands), 150) << sound;
        }
    });
    // The speech found in the same reading skips the gap as well.
    const SpeechActivity& speech = analysis.speech();
    EXPECT_NEAR(static_cast<double>(speech.count()) / kSpeechFramesPerSecond, jump + 6, 1);
    // The limit is 20 seconds' worth of frames for six seconds of sound: loose enough for padding
    // around the halves, yet far below the two million seconds that the count covers.
    EXPECT_LT(speech.stored().frames.size(), 20u * kSpeechFramesPerSecond);
    // The sizes of all the files kept are added up, so the 1 MiB limit holds for peaks, sonogram
    // and speech together.
    std::uintmax_t kept = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.file("cache")))
        kept += file.file_size();
    EXPECT_LT(kept, 1u << 20);

    // The kept reading comes back with its silence where it was.
    AnalysisWorker again(clip, folder.file("cache"));
    // Only the peaks are requested, yet the speech is compared too: it has to come back with them.
    // The first worker is still alive here, which keeps the reference to its peaks valid.
    again.requestPeaks();
    EXPECT_TRUE(analysed(again).peaksFromCache);
    EXPECT_EQ(again.peaks().stored(), peaks.stored());
    EXPECT_EQ(again.speech().stored(), speech.stored());
}

TEST(Analysis, CancellingHalfWayStopsTheDecodingAndKeepsNothing) {
    TempFolder folder;
    const std::string clip = folder.file("long.mka");
    // Two minutes of sound give the decoding enough to do that it should still be under way when
    // the worker is destroyed.
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=48000:duration=120",
                         "-c:a", "aac", "-b:a", "64k", clip}),
              "");
    TempFolder cache;
    std::size_t columns = 0;
    {
        // No call cancels the work: the worker is destroyed at the end of this block, with its
        // requests unfinished.
        AnalysisWorker analysis(clip, cache.path().string());
        analysis.requestPeaks();
        analysis.requestSceneCuts();
        // Waits for the first columns, so that the decoding is stopped in the middle and not
        // before it has begun.
        while (analysis.peaks().count() == 0)
            std::this_thread::yield();
        columns = analysis.peaks().count();
    }
    EXPECT_LT(columns, 120u * AudioPeaks::kColumnsPerSecond);
    EXPECT_FALSE(std::filesystem::exists(cache.path() / "vantrel"));
    // Counts the entries of the folder, so a half-written or temporary file left behind would fail
    // the test as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 0);
}

TEST(Cache, ASecondOpeningReadsThePeaksKept) {
    TempFolder folder;
    const std::string clip = makeTones(folder);
    // Neither of the two folder levels exists yet, so the first worker has to create both.
    const std::string cacheFolder = folder.file("cache/vantrel");
    StoredPeaks decoded;
    {
        AnalysisWorker analysis(clip, cacheFolder);
        analysis.requestPeaks();
        ASSERT_FALSE(analysed(analysis).peaksFromCache);
        // Copied out, because the worker and its peaks are gone by the time the second reading is
        // compared with them.
        decoded = analysis.peaks().stored();
    }
    struct stat folderStatus {};
    ASSERT_EQ(::stat(cacheFolder.c_str(), &folderStatus), 0);
    // The mask drops the bits for the file type. What remains has to let the owner in and nobody
    // else.
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    AnalysisWorker again(clip, cacheFolder);
    again.requestPeaks();
    const MediaAnalysis::Status status = analysed(again);
    EXPECT_EQ(status.peaks, TaskState::Done);
    EXPECT_TRUE(status.peaksFromCache);
    EXPECT_EQ(again.peaks().stored(), decoded);
}

TEST(Cache, DamagedOrForeignFilesAreIgnoredAndReplaced) {
    TempFolder folder;
    const std::string clip = makeTones(folder);
    const std::string cacheFolder = folder.file("cache");
    // Opened on the same folder as the workers use, to learn the name of the file they keep and to
    // put forged ones in its place.
    const AnalysisCache cache(cacheFolder);
    StoredPeaks decoded;
    {
        AnalysisWorker analysis(clip, cacheFolder);
        analysis.requestPeaks();
        analysed(analysis);
        decoded = analysis.peaks().stored();
    }
    // Well formed, with a good checksum, but no reading of a four-second clip.
    const auto forged = [&](std::vector<PeakColumn> columns, std::uint64_t count) {
        // Returns a function instead of writing at once: the forgeries are made while the table is
        // being built, and the file must not change before its case comes up.
        return [&cache, &clip, columns = std::move(columns), count] {
            cache.keepPeaks(*identityOf(clip), {columns, {{0, 0}}, count});
        };
    };
    const std::string kept = cache.fileName("peaks", *identityOf(clip));
    const std::string good = TempFolder::read(kept);
    std::string flipped = good;
    // Flips the lowest bit of the middle byte. The length stays right, so only a check of the
    // content can notice it.
    flipped[flipped.size() / 2] ^= 1;
    std::string longer = good + "x";
    // The cases run in order on the same file. Each damages the good one that the decoding of the
    // case before has put back, as the last check in the loop makes sure.
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"cut short",
         [&] { folder.write("cache/" + kept.substr(kept.rfind('/') + 1), good.substr(0, 100)); }},
        {"one byte changed", [&] { std::ofstream(kept, std::ios::binary) << flipped; }},
        {"a byte too many", [&] { std::ofstream(kept, std::ios::binary) << longer; }},
        {"empty", [&] { std::ofstream(kept, std::ios::binary); }},
        {"a link to the good content",
         [&] {
             // The content behind the link is faultless, so the file can only be turned down for
             // being a link.
             folder.write("elsewhere", good);
             std::filesystem::remove(kept);
             std::filesystem::create_symlink(folder.file("elsewhere"), kept);
         }},
        {"a FIFO",
         [&] {
             // The name has to be free first, since mkfifo fails on one that exists.
             std::filesystem::remove(kept);
             ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
         }},
        {"a hundred hours of silence after the sound",
         forged(decoded.columns, 100ull * 3600 * AudioPeaks::kColumnsPerSecond)},
        {"ten minutes of sound",
         forged(std::vector<PeakColumn>(600 * AudioPeaks::kColumnsPerSecond, {30000, 20000}),
                600 * AudioPeaks::kColumnsPerSecond)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The damage comes before the worker is made, so it meets the damaged file from the start.
        c.damage();
        AnalysisWorker analysis(clip, cacheFolder);
        analysis.requestPeaks();
        const MediaAnalysis::Status status = analysed(analysis);
        EXPECT_EQ(status.peaks, TaskState::Done);
        EXPECT_FALSE(status.peaksFromCache);
        EXPECT_EQ(analysis.peaks().stored(), decoded);
        // The decoding put a good file back in its place.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(kept)));
        // Reading follows links, and the link's target already holds the good content, so this
        // check alone would pass with the link still in place; the one above it rules that out.
        EXPECT_EQ(TempFolder::read(kept), good);
    }

    // A video written anew has another identity, so the old result is not taken for it.
    const FileIdentity before = *identityOf(clip);
    // The same bytes go back under the same name, so the identity has to differ by something other
    // than path and content.
    const std::string content = TempFolder::read(clip);
    std::filesystem::remove(clip);
    folder.write("tones.mp4", content);
    EXPECT_FALSE(identityOf(clip) == before);
    EXPECT_NE(cache.fileName("peaks", *identityOf(clip)), kept);
}
