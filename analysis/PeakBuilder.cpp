#include "analysis/PeakBuilder.h"

#include "analysis/AudioDecoder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t kBatch = 2048;
constexpr std::int64_t kPerSecond = AudioPeaks::kColumnsPerSecond;
// A gap of up to a second is stored as silent columns, a longer one skipped.
constexpr std::int64_t kStoredGap = kPerSecond;

} // namespace

void PeakBuilder::add(const AudioBlock& block) {
    if (block.samples <= 0 || block.sampleRate <= 0)
        return;
    const double counted =
        m_rate > 0 ? static_cast<double>(m_originSamples + m_samples) / m_rate : 0;
    // The clock follows the stream's time stamps where they jump: a gap, or another rate.
    if (m_rate != block.sampleRate ||
        (block.startSeconds >= 0 && std::abs(block.startSeconds - counted) > 0.2)) {
        const double start = block.startSeconds >= 0 ? block.startSeconds : counted;
        m_rate = block.sampleRate;
        m_samples = 0;
        m_originSamples = std::llround(start * m_rate);
        const std::int64_t column =
            std::max<std::int64_t>(0, m_originSamples * kPerSecond / m_rate);
        if (column > m_columnsDone && m_inColumn > 0)
            closeColumn();
        if (column - m_columnsDone > kStoredGap) {
            // However far the clock jumps, the silence in between takes no room and no time.
            flush();
            m_peaks.skip(static_cast<std::size_t>(column - m_columnsDone));
            m_columnsDone = column;
        }
        while (m_columnsDone < column) {
            m_pending.push_back({});
            ++m_columnsDone;
        }
    }
    std::int64_t s = 0;
    while (s < block.samples) {
        const std::int64_t at = m_originSamples + m_samples + s;
        // Samples before the start of playback (a stream's priming) count to the first column.
        const std::int64_t column = std::max<std::int64_t>(0, at * kPerSecond / m_rate);
        if (column > m_columnsDone) {
            if (m_inColumn > 0)
                closeColumn();
            while (m_columnsDone < column) {
                m_pending.push_back({});
                ++m_columnsDone;
            }
        }
        const std::int64_t columnEnd = ((m_columnsDone + 1) * m_rate + kPerSecond - 1) / kPerSecond;
        const std::int64_t count = std::clamp<std::int64_t>(columnEnd - at, 1, block.samples - s);
        float peak = m_peak;
        double squares = 0;
        for (int c = 0; c < block.channels; ++c) {
            const float* samples = block.planes[c] + s;
            float channelPeak = 0;
            float channelSquares = 0;
            // Several samples at a time: this loop sees every sample of a film.
#pragma omp simd reduction(max : channelPeak) reduction(+ : channelSquares)
            for (std::int64_t i = 0; i < count; ++i) {
                const float x = samples[i];
                channelPeak = std::max(channelPeak, std::abs(x));
                channelSquares += x * x;
            }
            peak = std::max(peak, channelPeak);
            squares += channelSquares;
        }
        m_peak = peak;
        m_squares += squares / block.channels;
        m_inColumn += count;
        s += count;
        if (m_originSamples + m_samples + s >= columnEnd)
            closeColumn();
    }
    m_samples += block.samples;
    if (m_pending.size() >= kBatch)
        flush();
}

void PeakBuilder::closeColumn() {
    if (m_inColumn > 0)
        m_pending.push_back({toPeakScale(m_peak),
                             toPeakScale(std::sqrt(m_squares / static_cast<double>(m_inColumn)))});
    else
        m_pending.push_back({});
    ++m_columnsDone;
    m_peak = 0;
    m_squares = 0;
    m_inColumn = 0;
}

void PeakBuilder::finish() {
    if (m_inColumn > 0)
        closeColumn();
    flush();
}

void PeakBuilder::flush() {
    m_peaks.append(m_pending.data(), m_pending.size());
    m_pending.clear();
}
