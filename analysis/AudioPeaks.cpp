/*
 * Keeps the peak and loudness of the sound column by column and sums up any span of them. Silence
 * takes no columns: the runs record where on the timeline the stored ones lie. A second, coarser
 * row is built as columns arrive, so long spans need few steps. Every public method here takes the
 * mutex; appendLocked(), addToCoarse() and spanStored() count on it being held.
 */
#include "analysis/AudioPeaks.h"

#include <algorithm>
#include <cmath>

namespace {

// Mean squares are summed as fractions of full scale, so long spans keep their precision.
double square(std::uint16_t rms) {
    const double value = rms / 65535.0;
    return value * value;
}

} // namespace

void AudioPeaks::reserve(std::size_t columns) {
    const std::lock_guard lock(m_mutex);
    m_columns.reserve(columns);
    m_coarse.reserve(columns / kCoarseStep + 1);
}

void AudioPeaks::append(const PeakColumn* columns, std::size_t n) {
    const std::lock_guard lock(m_mutex);
    appendLocked(columns, n);
}

void AudioPeaks::appendLocked(const PeakColumn* columns, std::size_t n) {
    // Must come before the loop, as the run starts at the index the first new column is about to
    // get.
    m_runs.append(m_columns.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        m_columns.push_back(columns[i]);
        addToCoarse(columns[i]);
    }
}

void AudioPeaks::skip(std::size_t n) {
    const std::lock_guard lock(m_mutex);
    m_runs.skip(n);
}

void AudioPeaks::restore(const StoredPeaks& kept) {
    const std::lock_guard lock(m_mutex);
    m_columns.clear();
    m_coarse.clear();
    // The coarse columns are not among what is kept, so each run goes through appendLocked(),
    // which builds them again.
    m_runs.restore(
        kept.runs, kept.columns.size(), kept.count,
        [&](std::size_t first, std::size_t n) { appendLocked(kept.columns.data() + first, n); });
}

void AudioPeaks::addToCoarse(const PeakColumn& column) {
    // The place of the column just pushed within its coarse column: 1 for the first, kCoarseStep
    // for the last.
    const std::size_t inCoarse = (m_columns.size() - 1) % kCoarseStep + 1;
    if (inCoarse == 1) {
        m_coarse.push_back({});
        m_coarseSquares = 0;
    }
    m_coarseSquares += square(column.rms);
    PeakColumn& coarse = m_coarse.back();
    coarse.peak = std::max(coarse.peak, column.peak);
    // Worked out from the whole sum each time, so rounding does not build up and an unfinished
    // coarse column is right for what it holds.
    coarse.rms = toPeakScale(std::sqrt(m_coarseSquares / static_cast<double>(inCoarse)));
}

std::size_t AudioPeaks::count() const {
    const std::lock_guard lock(m_mutex);
    return m_runs.count();
}

void AudioPeaks::spanStored(std::size_t first, std::size_t last, std::uint16_t& peak,
                            double& squares) const {
    const auto take = [&](const PeakColumn& column, double weight) {
        peak = std::max(peak, column.peak);
        squares += square(column.rms) * weight;
    };
    // Whole coarse columns in the middle, single columns at the ends.
    const std::size_t coarseFirst = (first + kCoarseStep - 1) / kCoarseStep;
    const std::size_t coarseLast = last / kCoarseStep;
    // If the step were 16, columns 5 to 69 would take 5 to 15 singly, coarse columns 1 to 3, then
    // 64 to 69 singly. In a short span `coarseFirst` may exceed `coarseLast`, so they are
    // compared, not subtracted.
    if (coarseLast > coarseFirst + 1) {
        for (std::size_t i = first; i < coarseFirst * kCoarseStep; ++i)
            take(m_columns[i], 1);
        // A coarse mean square times the step gives back the sum over its columns.
        for (std::size_t c = coarseFirst; c < coarseLast; ++c)
            take(m_coarse[c], kCoarseStep);
        for (std::size_t i = coarseLast * kCoarseStep; i < last; ++i)
            take(m_columns[i], 1);
    } else {
        for (std::size_t i = first; i < last; ++i)
            take(m_columns[i], 1);
    }
}

PeakColumn AudioPeaks::span(std::size_t first, std::size_t last) const {
    const std::lock_guard lock(m_mutex);
    last = std::min(last, m_runs.count());
    if (first >= last)
        return {};
    std::uint16_t peak = 0;
    double squares = 0;
    // What lies between the runs is silence.
    m_runs.forEachStored(first, last, m_columns.size(),
                         [&](std::size_t from, std::size_t to, std::size_t) {
                             spanStored(from, to, peak, squares);
                         });
    // Divided by the whole span, silence included: one full-scale column among four gives a
    // loudness of 0.5, while the peak stays full.
    return {peak, toPeakScale(std::sqrt(squares / static_cast<double>(last - first)))};
}

StoredPeaks AudioPeaks::stored() const {
    const std::lock_guard lock(m_mutex);
    return {m_columns, m_runs.runs(), m_runs.count()};
}

std::size_t AudioPeaks::memoryBytes() const {
    const std::lock_guard lock(m_mutex);
    return (m_columns.capacity() + m_coarse.capacity()) * sizeof(PeakColumn) +
           m_runs.runs().capacity() * sizeof(ColumnRun);
}
