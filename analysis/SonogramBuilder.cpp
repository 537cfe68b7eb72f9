#include "analysis/SonogramBuilder.h"

#include "analysis/AudioDecoder.h"

#include "analysis/RealFft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kBins = SonogramBuilder::kWindow / 2 + 1;
constexpr int kHop = SonogramBuilder::kSampleRate / Sonogram::kColumnsPerSecond;
constexpr std::size_t kBatch = 256;
// A jump of the stream's time stamps ahead by more than this is a gap, not their jitter.
constexpr std::int64_t kGapSamples = SonogramBuilder::kSampleRate / 5;

} // namespace

SonogramBuilder::SonogramBuilder(Sonogram& sonogram)
    : m_sonogram(sonogram), m_fft(std::make_unique<RealFft>(kWindow)), m_window(kWindow),
      m_ring(kWindow, 0.0f) {
    for (int i = 0; i < kWindow; ++i)
        m_window[i] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * i / (kWindow - 1));
    const double binHz = static_cast<double>(kSampleRate) / kWindow;
    for (int band = 0; band <= Sonogram::kBands; ++band) {
        const double hz =
            Sonogram::kLowestHz * std::pow(Sonogram::kHighestHz / Sonogram::kLowestHz,
                                           static_cast<double>(band) / Sonogram::kBands);
        m_edges.push_back(std::clamp(static_cast<int>(std::lround(hz / binHz)), 1, kBins - 1));
    }
}

SonogramBuilder::~SonogramBuilder() = default;

void SonogramBuilder::add(const AudioBlock& block) {
    if (block.channels < 1 || block.samples <= 0)
        return;
    // Silence up to the first sample and through a gap of the stream, as the waveform counts
    // it, so each column stays at its time.
    const std::int64_t at = std::llround(block.startSeconds * kSampleRate);
    if (block.startSeconds >= 0 && (!m_started || at - m_samples > kGapSamples))
        skipTo(at);
    m_started = true;
    const float* samples = block.planes[0];
    for (int i = 0; i < block.samples; ++i)
        addSample(samples[i]);
    if (m_pending.size() >= kBatch * Sonogram::kBands)
        flush();
}

void SonogramBuilder::skipTo(std::int64_t at) {
    // Once the window holds only silence, the columns up to the next sound are silence too: they
    // are skipped rather than computed, however far the clock jumps.
    for (std::int64_t fed = 0; m_samples < at && fed < kWindow; ++fed)
        addSample(0);
    const std::int64_t lastSilent = (at - kWindow / 2) / kHop;
    if (m_samples < at && lastSilent >= m_columns) {
        flush();
        m_sonogram.skip(static_cast<std::size_t>(lastSilent - m_columns + 1));
        m_columns = lastSilent + 1;
        m_samples = std::max(m_samples, at - kWindow);
    }
    while (m_samples < at)
        addSample(0);
}

void SonogramBuilder::addSample(float sample) {
    m_ring[m_next] = sample;
    m_next = (m_next + 1) % kWindow;
    ++m_samples;
    // A column's window is centred on its time.
    if (m_samples == m_columns * kHop + kWindow / 2)
        column();
}

void SonogramBuilder::column() {
    for (int i = 0; i < kWindow; ++i)
        m_fft->input()[i] = m_ring[(m_next + i) % kWindow] * m_window[i];
    m_fft->run();
    // A full-scale sine puts a quarter of the window's length into its bin.
    constexpr double fullScale = (kWindow / 4.0) * (kWindow / 4.0);
    for (int band = 0; band < Sonogram::kBands; ++band) {
        const int first = m_edges[band];
        const int last = std::max(first + 1, m_edges[band + 1]);
        double power = 0;
        for (int bin = first; bin < last && bin < kBins; ++bin) {
            const double re = m_fft->output()[bin][0];
            const double im = m_fft->output()[bin][1];
            power = std::max(power, re * re + im * im);
        }
        const double decibels = 10 * std::log10(power / fullScale + 1e-12);
        m_pending.push_back(static_cast<std::uint8_t>(
            std::lround(std::clamp((decibels + 100) / 100, 0.0, 1.0) * 255)));
    }
    ++m_columns;
}

void SonogramBuilder::finish() {
    // The last columns' windows reach past the end: silence fills them.
    const std::int64_t end = m_samples;
    while (m_samples < end + kWindow / 2)
        addSample(0);
    flush();
}

void SonogramBuilder::flush() {
    m_sonogram.append(m_pending.data(), m_pending.size() / Sonogram::kBands);
    m_pending.clear();
}
