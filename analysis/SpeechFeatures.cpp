#include "analysis/SpeechFeatures.h"

#include "analysis/RealFft.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Frames apart that `change` compares: 50 ms.
constexpr std::size_t kChangeDistance = 5;

std::size_t powerOfTwoFrom(std::size_t n) {
    std::size_t size = 2;
    while (size < n)
        size *= 2;
    return size;
}

} // namespace

SpeechFeatures::SpeechFeatures(int sampleRate, int hops)
    : m_rate(std::max(sampleRate, 1000)),
      m_window(static_cast<std::size_t>(std::max(1, hops) * ((m_rate + 99) / 100))),
      m_fft(std::make_unique<RealFft>(powerOfTwoFrom(m_window))), m_hann(m_window),
      m_ring(m_window, 0.0f), m_history(kChangeDistance + 1), m_bands(kChangeDistance + 1, 0.0f) {
    for (std::size_t i = 0; i < m_window; ++i)
        m_hann[i] =
            0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * float(i) / float(m_window - 1));
    const double binHz = double(m_rate) / double(m_fft->size());
    const int bins = static_cast<int>(m_fft->size() / 2);
    const auto bin = [&](double hz) {
        return std::clamp(static_cast<int>(std::lround(hz / binHz)), 1, bins);
    };
    m_speech = bin(300);
    m_high = std::max(m_speech + 2, bin(3400));
    m_nextFrameAt = frameEnd(0);
}

SpeechFeatures::~SpeechFeatures() = default;

std::int64_t SpeechFeatures::frameEnd(std::int64_t k) const {
    // Frame k covers [k, k + 1) * 10 ms; its window reaches 5 ms either side of that.
    const std::int64_t centre = ((2 * k + 1) * m_rate) / 200;
    return centre + static_cast<std::int64_t>(m_window / 2);
}

FrameFeatures SpeechFeatures::frame() {
    // The ring from its oldest sample on, then from its start.
    const std::size_t older = m_window - m_next;
    for (std::size_t i = 0; i < older; ++i)
        m_fft->input()[i] = m_ring[m_next + i] * m_hann[i];
    for (std::size_t i = older; i < m_window; ++i)
        m_fft->input()[i] = m_ring[i - older] * m_hann[i];
    m_fft->run();
    // A full-scale sine puts a quarter of the window's length into its bin.
    const double fullScale = double(m_window) * double(m_window) / 16;
    const auto scale = static_cast<float>(1 / fullScale);
    FrameFeatures f;
    std::vector<float> magnitudes = std::move(m_history.front());
    std::rotate(m_history.begin(), m_history.begin() + 1, m_history.end());
    const int count = m_high - m_speech;
    magnitudes.resize(static_cast<std::size_t>(count));
    // Separate loops, each one the compiler can do several bins at a time.
    float* power = magnitudes.data();
    const fftwf_complex* spectrum = m_fft->output() + m_speech;
    for (int k = 0; k < count; ++k)
        power[k] = (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]) * scale;
    float band = 0;
#pragma omp simd reduction(+ : band)
    for (int k = 0; k < count; ++k)
        band += power[k];
    float strongest = 0;
#pragma omp simd reduction(max : strongest)
    for (int k = 0; k < count; ++k)
        strongest = std::max(strongest, power[k]);
    for (int k = 0; k < count; ++k)
        power[k] = std::sqrt(power[k]);
    f.speechBand = band;
    f.peakShare = band > 0 ? strongest / band : 0.0f;
    // The squares of the magnitudes add up to the band's energy, kept with each frame.
    const std::vector<float>& before = m_history.front();
    const float beforeBand = m_bands[(m_frames + 1) % m_bands.size()];
    if (before.size() == magnitudes.size()) {
        float dot = 0;
        const float* now = magnitudes.data();
        const float* then = before.data();
#pragma omp simd reduction(+ : dot)
        for (int k = 0; k < count; ++k)
            dot += now[k] * then[k];
        f.change = band > 0 && beforeBand > 0 ? 1 - dot / std::sqrt(band * beforeBand) : 0.0f;
    }
    m_history.back() = std::move(magnitudes);
    m_bands[static_cast<std::size_t>(m_frames) % m_bands.size()] = band;
    return f;
}
