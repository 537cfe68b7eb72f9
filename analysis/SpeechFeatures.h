#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

class RealFft;

// What tells speech from the rest in 10 ms of sound, read from the spectrum of a Hann window
// around it, at a rate of about 8 kHz, which holds the band of speech (the detector must cost
// little beside the decoding).
struct FrameFeatures {
    // Energy in the band of speech (300 to 3400 Hz), as a share of full scale squared.
    float speechBand = 0;
    // The share of the speech band's energy in its strongest bin: near 1 for a tone.
    float peakShare = 0;
    // How unlike the spectrum 50 ms before this one is (1 - their cosine): music holds its
    // notes, speech moves from sound to sound.
    float change = 0;
};

class SpeechFeatures {
public:
    // Windows of `hops` frames' length.
    explicit SpeechFeatures(int sampleRate, int hops = 2);
    ~SpeechFeatures();
    SpeechFeatures(const SpeechFeatures&) = delete;
    SpeechFeatures& operator=(const SpeechFeatures&) = delete;

    int sampleRate() const { return m_rate; }
    // Samples of one channel; a frame's features are handed out once its window is whole.
    template <class Take>
    void add(const float* samples, int count, Take&& take) {
        // Up to the next frame's end at a time, in runs the compiler copies wide.
        while (count > 0) {
            const auto run =
                static_cast<int>(std::min<std::int64_t>(count, m_nextFrameAt - m_samples));
            for (int i = 0; i < run;) {
                const auto part = static_cast<int>(std::min<std::size_t>(
                    static_cast<std::size_t>(run - i), m_ring.size() - m_next));
                std::copy(samples + i, samples + i + part,
                          m_ring.begin() + static_cast<std::ptrdiff_t>(m_next));
                m_next = (m_next + static_cast<std::size_t>(part)) % m_ring.size();
                i += part;
            }
            samples += run;
            count -= run;
            m_samples += run;
            if (m_samples == m_nextFrameAt) {
                take(frame());
                ++m_frames;
                m_nextFrameAt = frameEnd(m_frames);
            }
        }
    }
    std::int64_t frames() const { return m_frames; }

private:
    FrameFeatures frame();
    // The sample count at which frame k's window is whole.
    std::int64_t frameEnd(std::int64_t k) const;

    int m_rate;
    std::size_t m_window;
    std::unique_ptr<RealFft> m_fft;
    std::vector<float> m_hann;
    std::vector<float> m_ring;
    std::size_t m_next = 0;
    std::int64_t m_samples = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_nextFrameAt = 0;
    // Bins of the speech band's edges.
    int m_speech = 0, m_high = 0;
    // Magnitudes of the speech band of the last frames, for `change`.
    std::vector<std::vector<float>> m_history;
    // Their speech band's energy, by frame number modulo its size.
    std::vector<float> m_bands;
};
