// What synchronising a whole list costs, side by side in one run, on a film of two hours whose
// speech is known (made once from the test film's sentences and readings, in chunks of ten
// minutes placed anew each, and kept in the folder given, or the current one):
//  - synchronising to the film from scratch (its sound decoded, peaks and speech together, then
//    the search) against `ffmpeg -i film -vn -f null -` on the same file;
//  - the same with the timeline's reading of the sound in the cache;
//  - against a reference subtitle file of 2,000 entries, read as Import reads it;
//  - the detector's extra cost on the timeline's reading: peaks alone against peaks and speech,
//    in processor time, in turns, the quickest of three runs each;
//  - the memory it takes above the program's own (a child that loads the module and stops).
// Usage: sync_bench [FOLDER] [SECONDS]   (SECONDS of film, 7200 unless given)
#include "analysis/AnalysisWorker.h"
#include "analysis/AudioDecoder.h"
#include "analysis/MediaFile.h"
#include "analysis/PeakBuilder.h"
#include "analysis/SpeechDetector.h"
#include "core/Retiming.h"
#include "core/SpeechFrames.h"
#include "core/SubtitleDocument.h"
#include "core/Synchronise.h"
#include "media/MediaModuleLoader.h"
#include "media/ReferenceSpeech.h"
#include "tests/support/SpeechFilm.h"
#include "tests/support/TempFolder.h"
#include "tests/ui/BuiltModule.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kChunkSeconds = 600;
constexpr double kRatio = 25 / (24000.0 / 1001);
constexpr std::int64_t kOffset = -183000;

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The film's sound in chunks, each placed anew, through ffmpeg into AAC; and its true list.
bool makeFilm(const std::string& film, const std::string& truth, int seconds) {
    TempFolder work;
    const std::string command =
        "ffmpeg -nostdin -v error -y -f f32le -ar 16000 -ac 1 -i - -ar 48000 -ac 2 -c:a aac "
        "-b:a 128k '" +
        film + ".part.m4a'";
    FILE* encoder = ::popen(command.c_str(), "w");
    if (!encoder)
        return false;
    std::ofstream list(truth + ".part", std::ios::binary);
    int number = 0;
    for (int chunk = 0; chunk * kChunkSeconds < seconds; ++chunk) {
        const speechfilm::Film part = speechfilm::makeFilm(
            work.path().string(),
            {.seconds = double(kChunkSeconds), .seed = std::uint32_t(chunk + 1), .encode = false});
        if (!part.failure.empty()) {
            std::fprintf(stderr, "%s\n", part.failure.c_str());
            ::pclose(encoder);
            return false;
        }
        std::fwrite(part.sound.data(), sizeof(float), part.sound.size(), encoder);
        const std::int64_t base = std::int64_t(chunk) * kChunkSeconds * 1000;
        for (std::size_t i = 0; i < part.speech.size(); ++i)
            list << base + part.speech[i].start << ' ' << base + part.speech[i].finish << '\n';
        number += static_cast<int>(part.speech.size());
    }
    list.close();
    if (::pclose(encoder) != 0)
        return false;
    return std::rename((film + ".part.m4a").c_str(), film.c_str()) == 0 &&
           std::rename((truth + ".part").c_str(), truth.c_str()) == 0 && number > 0;
}

struct Span {
    std::int64_t start, finish;
};

std::vector<Span> readTruth(const std::string& truth) {
    std::vector<Span> spans;
    std::ifstream in(truth);
    for (Span s{}; in >> s.start >> s.finish;)
        spans.push_back(s);
    return spans;
}

void fill(SubtitleDocument& document, const std::vector<Span>& spans, double ratio,
          std::int64_t offset) {
    document.startNewList();
    for (const Span& s : spans) {
        SubtitleEntry entry;
        const auto place = [&](std::int64_t t) {
            return std::max<std::int64_t>(0, std::llround(double(t - offset) / ratio));
        };
        entry.setTimes(digitsFromMilliseconds(place(s.start)),
                       digitsFromMilliseconds(place(s.finish)));
        entry.firstLine = "A line of subtitle text";
        document.appendEntry(entry);
    }
}

double shareWithin100ms(const SubtitleDocument& document, const Synchronisation& sync,
                        const std::vector<Span>& truth) {
    std::vector<std::int64_t> starts;
    for (const SubtitleEntry& e : document.entries())
        starts.push_back(millisecondsOf(e.startSeconds));
    for (const NewTimes& t : sync.retiming.times)
        starts[static_cast<std::size_t>(t.index)] = t.start;
    int near = 0;
    for (std::size_t i = 0; i < starts.size(); ++i)
        near += std::abs(starts[i] - truth[i].start) <= 100;
    return double(near) / double(starts.size());
}

// Processor seconds of the timeline's reading of the sound, with or without the detector: it
// runs on this thread alone, and what else the machine does weighs little on its own time.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double readSound(const std::string& film, bool withSpeech) {
    const double start = threadSeconds();
    std::atomic<bool> cancel{false};
    MediaFile file(film, cancel);
    AudioPeaks peaks;
    SpeechActivity speech;
    PeakBuilder builder(peaks);
    SpeechDetector detector(speech);
    AudioDecoder().decode(
        file, cancel,
        [&](const AudioBlock& block) {
            builder.add(block);
            if (withSpeech)
                detector.add(block);
        },
        [](double) {});
    builder.finish();
    if (withSpeech)
        detector.finish();
    return threadSeconds() - start;
}

// The largest resident size of a child that runs `work`, in KiB.
template <class Work>
long peakKiB(Work&& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 7200;
    const std::string film = folder + "/speech-film-" + std::to_string(seconds) + "s.m4a";
    const std::string truthFile = film + ".truth";
    struct stat status {};
    if (::stat(film.c_str(), &status) != 0 || ::stat(truthFile.c_str(), &status) != 0) {
        std::printf("making %s (once)...\n", film.c_str());
        std::fflush(stdout);
        if (!makeFilm(film, truthFile, seconds)) {
            std::fprintf(stderr, "the film could not be made\n");
            return 1;
        }
    }
    const std::vector<Span> truth = readTruth(truthFile);
    // Timed at 25 for the film's 23.976, and three minutes late.
    SubtitleDocument document;
    fill(document, truth, kRatio, kOffset);

    // Measured first, in children of a process that has loaded nothing yet and runs no thread.
    const long moduleOnly = peakKiB([&] { builtMediaModule().module(); });
    const long synchronising = peakKiB([&] {
        const std::unique_ptr<MediaAnalysis> analysis =
            builtMediaModule().module().analyse(film, {});
        analysis->requestPeaks();
        analysis->waitUntilIdle();
        synchronise(document.entries(), analysis->speech().frames());
    });

    MediaModuleLoader& media = builtMediaModule();
    const MediaModule& module = media.module();

    const auto ffmpegStart = Clock::now();
    const std::string failure = runFfmpeg({"-i", film, "-vn", "-f", "null", "-"});
    const double ffmpegSeconds = since(ffmpegStart);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    TempFolder cache;
    const auto synchroniseToFilm = [&](double& share) {
        const std::unique_ptr<MediaAnalysis> analysis = module.analyse(film, cache.file("cache"));
        analysis->requestPeaks();
        analysis->waitUntilIdle();
        const Synchronisation sync = synchronise(document.entries(), analysis->speech().frames());
        share = shareWithin100ms(document, sync, truth);
        return analysis->status().peaksFromCache;
    };
    double freshShare = 0;
    const auto freshStart = Clock::now();
    const bool freshFromCache = synchroniseToFilm(freshShare);
    const double freshSeconds = since(freshStart);
    double cachedShare = 0;
    const auto cachedStart = Clock::now();
    const bool cachedFromCache = synchroniseToFilm(cachedShare);
    const double cachedSeconds = since(cachedStart);
    if (freshFromCache || !cachedFromCache) {
        std::fprintf(stderr, "the cache was not used as it should be\n");
        return 1;
    }

    // 2,000 entries of dialogue over the film, and the same list 61.5 s early at 24 for 25.
    std::mt19937 random(5);
    std::vector<Span> dialogue;
    for (std::int64_t at = 5000; dialogue.size() < 2000;) {
        const std::int64_t length = 800 + random() % 2400;
        dialogue.push_back({at, at + length});
        at += length + 300 + random() % 1500;
    }
    std::string reference;
    for (std::size_t i = 0; i < dialogue.size(); ++i) {
        std::string start = timeText(digitsFromMilliseconds(dialogue[i].start));
        std::string finish = timeText(digitsFromMilliseconds(dialogue[i].finish));
        start[8] = ',';
        finish[8] = ',';
        reference += std::to_string(i + 1) + "\n" + start + " --> " + finish + "\nline\n\n";
    }
    const std::string referenceFile = cache.write("reference.srt", reference);
    SubtitleDocument list;
    fill(list, dialogue, 25 / 24.0, 61500);
    const auto referenceStart = Clock::now();
    const std::vector<std::uint8_t> referenceFrames =
        referenceSpeech(module, referenceFile, list.charsetFallback());
    const Synchronisation toReference = synchronise(list.entries(), referenceFrames);
    const double referenceSeconds = since(referenceStart);
    const double referenceShare = shareWithin100ms(list, toReference, dialogue);

    // Taken in turns, the quickest of three each, so that the machine's other work weighs on both.
    double peaksAlone = 1e9;
    double peaksAndSpeech = 1e9;
    for (int turn = 0; turn < 3; ++turn) {
        peaksAlone = std::min(peaksAlone, readSound(film, false));
        peaksAndSpeech = std::min(peaksAndSpeech, readSound(film, true));
    }

    std::printf("film: %d s of stereo AAC at 128 kb/s, %zu sentences; list timed at 25 for "
                "23.976, 3 min late\n",
                seconds, truth.size());
    std::printf("%-48s %8.2f s\n", "ffmpeg -i film -vn -f null -", ffmpegSeconds);
    std::printf("%-48s %8.2f s   (%.2f x ffmpeg's time; %.1f%% of starts within 100 ms)\n",
                "synchronised to the film, sound read", freshSeconds, freshSeconds / ffmpegSeconds,
                freshShare * 100);
    std::printf("%-48s %8.3f s   (%.1f%% of starts within 100 ms)\n",
                "synchronised to the film, sound in the cache", cachedSeconds, cachedShare * 100);
    std::printf("%-48s %8.3f s   (%.1f%% of starts within 100 ms)\n",
                "synchronised to a reference of 2,000 entries", referenceSeconds,
                referenceShare * 100);
    std::printf("%-48s %8.2f s of a core\n", "timeline's reading, peaks alone", peaksAlone);
    std::printf("%-48s %8.2f s of a core (%.2f x peaks alone)\n",
                "timeline's reading, peaks and speech", peaksAndSpeech,
                peaksAndSpeech / peaksAlone);
    std::printf("%-48s %8.1f MiB  (%.1f MiB only loading the module)\n",
                "peak memory synchronising, above the program's",
                (synchronising - moduleOnly) / 1024.0, moduleOnly / 1024.0);
    return 0;
}
