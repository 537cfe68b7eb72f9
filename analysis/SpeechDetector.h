#pragma once

#include "analysis/SpeechActivity.h"
#include "analysis/SpeechFeatures.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct AudioBlock;

// Finds speech in decoded sound, 10 ms at a time, fed the very blocks the waveform is made of
// (any rate, any channels). A frame is speech when the band of speech stands above the noise
// floor of the last seconds, its spectrum keeps changing (music holds its notes, tones hold
// still) and it is no pure tone; short gaps within speech are bridged and short bursts dropped.
// Chosen over the WebRTC detector, which takes nearly all music and tones for speech
// (bench/SpeechDetectorsBench.cpp measures both).
class SpeechDetector {
public:
    explicit SpeechDetector(SpeechActivity& activity);
    ~SpeechDetector();
    SpeechDetector(const SpeechDetector&) = delete;
    SpeechDetector& operator=(const SpeechDetector&) = delete;

    void add(const AudioBlock& block);
    // Decides the last frames and hands everything over.
    void finish();

private:
    void startAt(int sampleRate, std::int64_t frame);
    void take(const FrameFeatures& features);
    // Decides frames while enough come after them, or all of them at the end.
    void decide(bool atEnd);
    // Decides every frame held and hands them over, as at the end of the sound.
    void decideAll();
    // Silence up to `frame`, skipped rather than computed, and a fresh start there.
    void skipTo(std::int64_t frame, int sampleRate);
    void bridge(bool speech);
    void keepLong(bool speech, std::int64_t count);
    void emit(bool speech, std::int64_t count);
    void flush();

    SpeechActivity& m_activity;
    std::unique_ptr<SpeechFeatures> m_features;
    // The frame at which m_features began, and the samples it has had.
    std::int64_t m_origin = 0;
    std::int64_t m_samples = 0;
    std::vector<float> m_mono;
    // Samples summed into one, and the sum of those not yet in one.
    int m_factor = 1;
    float m_sum = 0;
    int m_inSum = 0;

    // Frames from m_firstHeld on, awaiting their decision or still needed by a later one.
    std::deque<FrameFeatures> m_held;
    std::int64_t m_firstHeld = 0;
    std::int64_t m_decided = 0;
    // The quietest recent levels, for the noise floor: (frame, level), rising from the front.
    std::deque<std::pair<std::int64_t, float>> m_quietest;
    // The frames [from, to) counted into the medians' counts and into the level.
    struct Window {
        std::int64_t from = 0;
        std::int64_t to = 0;
    };
    Window m_counted;
    std::int64_t m_changing = 0;
    std::int64_t m_untonal = 0;
    Window m_levels;
    double m_levelSum = 0;

    // Gaps and bursts: zeros held after speech, ones held at the start of a stretch.
    bool m_afterSpeech = false;
    std::int64_t m_gap = 0;
    std::int64_t m_run = 0;
    bool m_longRun = false;

    std::vector<std::uint8_t> m_pending;
};
