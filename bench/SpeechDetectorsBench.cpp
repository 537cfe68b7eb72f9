// The speech detectors side by side on the same labelled recordings: the test film's sentences
// and readings over noise, with music and tones between (tests/support/SpeechFilm.h), at 16 kHz.
// For each, the share of 10 ms frames it gets right, and what it takes for speech within the
// sentences, the music, the tones and the noise: the program's own (analysis/SpeechDetector),
// and WebRTC's from Debian's libwebrtc-audio-processing at each of its likelihoods, as it
// decides and with the same bridging of gaps and dropping of bursts as the program's.
// Usage: speech_detectors_bench [SECONDS] [SEED]   (600 and 3 unless given)
#include "analysis/AudioDecoder.h"
#include "analysis/SpeechDetector.h"
#include "tests/support/SpeechFilm.h"
#include "tests/support/TempFolder.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The values are plain ASCII codes below 128, so report can use a label directly as an index into
// its tables.
enum Label : char { Speech = 's', Music = 'm', Tone = 't', Noise = 'n' };

// Gives each whole 10 ms of sound one label, and a frame that no span covers stays Noise. Where
// spans overlap, the later mark wins: tones over music, music over speech.
std::vector<char> labelsOf(const speechfilm::Film& film) {
    std::vector<char> labels(film.sound.size() / (speechfilm::kRate / 100), Noise);
    const auto mark = [&](const std::vector<speechfilm::Span>& spans, char label) {
        // The finish is exclusive and steps count from the span's own start: 25 to 41 ms visits 25
        // and 35, marking frames 2 and 3. Whatever lies past the last whole frame is ignored.
        for (const speechfilm::Span& s : spans)
            for (std::int64_t ms = s.start; ms < s.finish; ms += 10)
                if (static_cast<std::size_t>(ms / 10) < labels.size())
                    labels[static_cast<std::size_t>(ms / 10)] = label;
    };
    mark(film.speech, Speech);
    mark(film.music, Music);
    mark(film.tones, Tone);
    return labels;
}

// Gaps up to 300 ms bridged and stretches under 100 ms dropped, as the program's detector does.
std::vector<std::uint8_t> smoothed(std::vector<std::uint8_t> frames) {
    // Index of the latest speech frame, meaningful only once seen is set, so silence before the
    // first speech is never bridged.
    std::size_t last = 0;
    bool seen = false;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i])
            continue;
        // Counts the silent frames in between: with last at 4, speech at 35 leaves 30 and frames 5
        // to 34 are filled, while speech at 36 leaves 31 and the gap stays.
        if (seen && i - last - 1 > 0 && i - last - 1 <= 30)
            std::fill(frames.begin() + std::ptrdiff_t(last + 1), frames.begin() + std::ptrdiff_t(i),
                      1);
        last = i;
        seen = true;
    }
    // Dropping must follow bridging: two 50 ms bursts 200 ms apart have become one stretch of 300
    // ms by now and survive, though each alone would be cleared.
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j < frames.size() && frames[j])
            ++j;
        // Nine frames are cleared, ten are kept.
        if (j > i && j - i < 10)
            std::fill(frames.begin() + std::ptrdiff_t(i), frames.begin() + std::ptrdiff_t(j), 0);
        // On a silent frame j equals i, so the step of one keeps the loop moving.
        i = j > i ? j : i + 1;
    }
    return frames;
}

// Labels set the length: a frame the detector did not deliver counts as no speech, and surplus
// frames are ignored.
void report(const char* name, const std::vector<std::uint8_t>& frames,
            const std::vector<char>& labels, double seconds) {
    long right = 0;
    long counted[128] = {};
    long on[128] = {};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const bool speech = i < frames.size() && frames[i] != 0;
        // Silence on music, tones or noise scores as right, just like speech found within a
        // sentence.
        right += speech == (labels[i] == Speech);
        ++counted[int(labels[i])];
        on[int(labels[i])] += speech;
    }
    // For Speech a high share is good; for the other labels it is the rate of false alarms. A
    // label without frames gives 0 instead of dividing by zero.
    const auto share = [&](char label) {
        return counted[int(label)] ? 100.0 * double(on[int(label)]) / double(counted[int(label)])
                                   : 0.0;
    };
    std::printf("%-34s %6.1f %%   %6.1f %%  %6.1f %%  %6.1f %%  %6.1f %%  %7.1f ms\n", name,
                100.0 * double(right) / double(labels.size()), share(Speech), share(Music),
                share(Tone), share(Noise), seconds * 1000);
}

// Builds a new processor per call, so nothing learned at one likelihood carries over to the next.
// An incomplete last hop is left out, as in labelsOf, which keeps frame i beside label i.
std::vector<std::uint8_t> webrtcDetector(const std::vector<float>& sound, int likelihood) {
    std::unique_ptr<webrtc::AudioProcessing> apm(webrtc::AudioProcessing::Create());
    apm->voice_detection()->Enable(true);
    apm->voice_detection()->set_likelihood(
        static_cast<webrtc::VoiceDetection::Likelihood>(likelihood));
    apm->voice_detection()->set_frame_size_ms(10);
    constexpr int kHop = speechfilm::kRate / 100;
    std::vector<std::uint8_t> frames;
    webrtc::AudioFrame frame;
    for (std::size_t at = 0; at + kHop <= sound.size(); at += kHop) {
        frame.sample_rate_hz_ = speechfilm::kRate;
        frame.num_channels_ = 1;
        frame.samples_per_channel_ = kHop;
        // Converts to 16-bit samples, which presumes input within -1 to 1; 0.5 becomes 16383.
        for (int i = 0; i < kHop; ++i)
            frame.data_[i] = static_cast<std::int16_t>(sound[at + std::size_t(i)] * 32767);
        apm->ProcessStream(&frame);
        // The answer concerns the frame just processed, so it is read after ProcessStream and
        // before the next hop.
        frames.push_back(apm->voice_detection()->stream_has_voice() ? 1 : 0);
    }
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atoi(argv[2]) : 3);
    TempFolder work;
    const speechfilm::Film film = speechfilm::makeFilm(
        work.path().string(), {.seconds = seconds, .seed = seed, .encode = false});
    if (!film.failure.empty()) {
        std::fprintf(stderr, "%s\n", film.failure.c_str());
        return 1;
    }
    // Made once and shared, so every row is judged against the same truth.
    const std::vector<char> labels = labelsOf(film);
    std::printf("%.0f s at 16 kHz: %zu sentences, %zu stretches of music, %zu of tones\n", seconds,
                film.speech.size(), film.music.size(), film.tones.size());
    std::printf("%-34s %8s %10s %8s %8s %8s %10s\n", "detector", "right", "speech", "music",
                "tones", "noise", "time");

    using Clock = std::chrono::steady_clock;
    const auto ownStart = Clock::now();
    SpeechActivity activity;
    SpeechDetector detector(activity);
    // A block takes an array of channel pointers; for mono, the address of this single pointer
    // serves as that array.
    const float* plane = film.sound.data();
    AudioBlock block;
    block.planes = &plane;
    block.channels = 1;
    block.samples = static_cast<int>(film.sound.size());
    block.sampleRate = speechfilm::kRate;
    detector.add(block);
    // The detector fills activity, so its frames are read only after the stream is finished.
    detector.finish();
    const double ownSeconds = std::chrono::duration<double>(Clock::now() - ownStart).count();
    report("own (FFTW), as the program runs it", activity.frames(), labels, ownSeconds);

    // Order matters: the index is also cast to WebRTC's Likelihood.
    static constexpr const char* kLikelihoods[] = {"very low", "low", "moderate", "high"};
    for (int likelihood = 0; likelihood < 4; ++likelihood) {
        const auto start = Clock::now();
        const std::vector<std::uint8_t> frames = webrtcDetector(film.sound, likelihood);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        report(("WebRTC, " + std::string(kLikelihoods[likelihood])).c_str(), frames, labels,
               elapsed);
        // Shows the same time as the row above, since smoothing is not measured.
        report(("WebRTC, " + std::string(kLikelihoods[likelihood]) + ", smoothed").c_str(),
               smoothed(frames), labels, elapsed);
    }
    return 0;
}
