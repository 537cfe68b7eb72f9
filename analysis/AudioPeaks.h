#pragma once

#include "analysis/ColumnRuns.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The loudness of a short slice of sound: its largest sample and its RMS, both on a scale where
// 65535 is full scale.
struct PeakColumn {
    std::uint16_t peak = 0;
    std::uint16_t rms = 0;

    friend bool operator==(const PeakColumn&, const PeakColumn&) = default;
};

// A fraction of full scale, clamped to [0, 1], as a column stores it.
inline std::uint16_t toPeakScale(double fraction) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 65535.0));
}

// The columns as they are kept between runs: those stored, where they stand, and how many
// columns the timeline has in all.
struct StoredPeaks {
    std::vector<PeakColumn> columns;
    std::vector<ColumnRun> runs;
    std::uint64_t count = 0;

    friend bool operator==(const StoredPeaks&, const StoredPeaks&) = default;
};

// The waveform of a video's sound, a column per 1/kColumnsPerSecond of a second from the start,
// filled by one thread while another draws it. Four bytes a column: two hours take 5.5 MiB.
class AudioPeaks {
public:
    static constexpr int kColumnsPerSecond = 200;
    // Columns summed up in one coarse column, so a whole film draws without reading each one.
    static constexpr std::size_t kCoarseStep = 64;

    void reserve(std::size_t columns);
    void append(const PeakColumn* columns, std::size_t n);
    // `n` columns of silence, which take no room.
    void skip(std::size_t n);
    // Replaces what is there with what was kept.
    void restore(const StoredPeaks& kept);

    // Columns on the timeline, silence skipped included.
    std::size_t count() const;
    // The loudest peak and the RMS over columns [first, last), clipped to those there are.
    PeakColumn span(std::size_t first, std::size_t last) const;
    // What is kept for the next opening.
    StoredPeaks stored() const;
    // The bytes held, for the benchmarks.
    std::size_t memoryBytes() const;

private:
    void appendLocked(const PeakColumn* columns, std::size_t n);
    void addToCoarse(const PeakColumn& column);
    // The loudest peak and the sum of squares of stored columns [first, last).
    void spanStored(std::size_t first, std::size_t last, std::uint16_t& peak,
                    double& squares) const;

    mutable std::mutex m_mutex;
    std::vector<PeakColumn> m_columns;
    // Per kCoarseStep stored columns: the loudest peak and the RMS; the last one may be partial.
    std::vector<PeakColumn> m_coarse;
    double m_coarseSquares = 0;
    ColumnRuns m_runs;
};
