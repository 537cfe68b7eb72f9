#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What tells speech from the rest in 10 ms of sound, read from the spectrum of a 20 ms Hann
// window around it, at the sound's own rate (no resampling: the detector must cost little beside
// the decoding).
struct FrameFeatures {
    // Energy in the band of speech (300 to 3400 Hz), below it (60 to 300 Hz) and above it (3400
    // to 8000 Hz), as shares of full scale squared.
    float speechBand = 0;
    float lowBand = 0;
    float highBand = 0;
    // Geometric over arithmetic mean of the speech band's power: near 1 for noise, near 0 for a
    // few pure tones.
    float flatness = 0;
    // The share of the speech band's energy in its strongest bins: near 1 for tones.
    float peakShare = 0;
    // How unlike the spectrum 50 ms before this one is (1 - their cosine): music holds its
    // notes, speech moves from sound to sound.
    float change = 0;
};

class SpeechFeatures {
public:
    explicit SpeechFeatures(int sampleRate);
    ~SpeechFeatures();
    SpeechFeatures(const SpeechFeatures&) = delete;
    SpeechFeatures& operator=(const SpeechFeatures&) = delete;

    int sampleRate() const { return m_rate; }
    // Samples of one channel; a frame's features are handed out once its window is whole.
    template <class Take>
    void add(const float* samples, int count, Take&& take) {
        for (int i = 0; i < count; ++i) {
            m_ring[m_next] = samples[i];
            m_next = m_next + 1 == m_ring.size() ? 0 : m_next + 1;
            if (++m_samples == m_nextFrameAt) {
                take(frame());
                ++m_frames;
                m_nextFrameAt = frameEnd(m_frames);
            }
        }
    }
    std::int64_t frames() const { return m_frames; }

private:
    struct Fft;

    FrameFeatures frame();
    // The sample count at which frame k's window is whole.
    std::int64_t frameEnd(std::int64_t k) const;

    int m_rate;
    std::size_t m_window;
    std::unique_ptr<Fft> m_fft;
    std::vector<float> m_hann;
    std::vector<float> m_ring;
    std::size_t m_next = 0;
    std::int64_t m_samples = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_nextFrameAt = 0;
    // Bins of the bands' edges.
    int m_low = 0, m_speech = 0, m_high = 0, m_top = 0;
    // Magnitudes of the speech band of the last frames, for `change`.
    std::vector<std::vector<float>> m_history;
    std::vector<float> m_strongest;
};
