#pragma once

#include "core/Fft.h"
#include "core/Synchronise.h"

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

// How well a list agrees with a recording's speech at every offset at once, for a few
// frame-rate ratios: the cross-correlation of the two on/off signals in steps of 200 ms, both
// less their mean, by FFT. Coarse, but it finds offsets of any size within the recording.
class SpeechCorrelation {
public:
    static constexpr int kStepFrames = 20;
    static constexpr std::int64_t kStepMilliseconds = 200;

    // Room for lists whose times, after any ratio asked for, end by `longestList` milliseconds.
    SpeechCorrelation(std::span<const std::uint8_t> speech, std::int64_t longestList);

    struct Lags {
        double ratio = 1;
        // The agreement at each lag, in steps: values[k] at lag firstLag + k, scaled so that
        // lists of different ratios compare.
        std::vector<float> values;
        std::int64_t firstLag = 0;

        // The offset in milliseconds of values[k].
        std::int64_t offsetAt(std::size_t k) const {
            return (firstLag + static_cast<std::int64_t>(k)) * kStepMilliseconds;
        }
    };

    std::vector<Lags> correlate(std::span<const TimeSpan> spans,
                                std::span<const double> ratios) const;

private:
    // The list's on/off signal at `ratio`, less its mean over the list's extent.
    std::vector<float> entrySignal(std::span<const TimeSpan> spans, double ratio) const;
    Lags lagsOf(std::span<const float> correlation, std::span<const float> signal,
                double ratio) const;

    std::size_t m_steps;
    Fft m_fft;
    std::vector<std::complex<float>> m_speechSpectrum;
};
