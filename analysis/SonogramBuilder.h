#pragma once

#include "analysis/Sonogram.h"

#include <cstdint>
#include <memory>
#include <vector>

struct AudioBlock;
class RealFft;

// Short-time FFTs of sound mixed down to one channel at kSampleRate, a Hann window of kWindow
// samples around each column's time, into the bands of a Sonogram.
class SonogramBuilder {
public:
    static constexpr int kSampleRate = 16000;
    static constexpr int kWindow = 1024;

    explicit SonogramBuilder(Sonogram& sonogram);
    ~SonogramBuilder();
    SonogramBuilder(const SonogramBuilder&) = delete;
    SonogramBuilder& operator=(const SonogramBuilder&) = delete;

    // Blocks of one channel at kSampleRate.
    void add(const AudioBlock& block);
    void finish();

private:
    // Silence up to sample `at`.
    void skipTo(std::int64_t at);
    void addSample(float sample);
    void column();
    void flush();

    Sonogram& m_sonogram;
    std::unique_ptr<RealFft> m_fft;
    std::vector<float> m_window;
    // The last kWindow samples, oldest first from m_next.
    std::vector<float> m_ring;
    std::size_t m_next = 0;
    std::int64_t m_samples = 0;
    std::int64_t m_columns = 0;
    bool m_started = false;
    // Band edges in FFT bins.
    std::vector<int> m_edges;
    std::vector<std::uint8_t> m_pending;
};
