#pragma once

#include "analysis/AudioPeaks.h"

#include <cstdint>
#include <vector>

struct AudioBlock;

// Turns decoded sound into the columns of AudioPeaks, each column at its time: silence before
// the first sample and in gaps of the stream is counted as silence, and a long gap is skipped, so
// what is kept grows with the sound decoded, never with how far its time stamps reach.
class PeakBuilder {
public:
    explicit PeakBuilder(AudioPeaks& peaks) : m_peaks(peaks) {}

    void add(const AudioBlock& block);
    // Hands over the last, partial column and whatever is still held back.
    void finish();

private:
    void closeColumn();
    void flush();

    AudioPeaks& m_peaks;
    // Columns handed over in batches, so the reader's lock is taken rarely.
    std::vector<PeakColumn> m_pending;
    std::int64_t m_columnsDone = 0;
    int m_rate = 0;
    // The sample count at which the clock restarted, and the time there in samples.
    std::int64_t m_samples = 0;
    std::int64_t m_originSamples = 0;
    // The column being filled.
    float m_peak = 0;
    double m_squares = 0;
    std::int64_t m_inColumn = 0;
};
