#include "analysis/SpeechFeatures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <numbers>

namespace {

// Frames apart that `change` compares: 50 ms.
constexpr std::size_t kChangeDistance = 5;
constexpr int kStrongestBins = 4;

// FFTW's planner may only run on one thread at a time; executing a plan may run on any.
std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

std::size_t powerOfTwoFrom(std::size_t n) {
    std::size_t size = 2;
    while (size < n)
        size *= 2;
    return size;
}

} // namespace

struct SpeechFeatures::Fft {
    explicit Fft(std::size_t n) : size(n) {
        input = fftwf_alloc_real(n);
        output = fftwf_alloc_complex(n / 2 + 1);
        if (input && output) {
            const std::lock_guard lock(plannerLock());
            plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), input, output, FFTW_ESTIMATE);
        }
        if (!plan) {
            release();
            throw std::bad_alloc();
        }
        std::fill(input, input + n, 0.0f);
    }
    ~Fft() { release(); }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;
    void release() {
        if (plan) {
            const std::lock_guard lock(plannerLock());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(input);
        fftwf_free(output);
        plan = nullptr;
        input = nullptr;
        output = nullptr;
    }

    std::size_t size;
    float* input = nullptr;
    fftwf_complex* output = nullptr;
    fftwf_plan plan = nullptr;
};

SpeechFeatures::SpeechFeatures(int sampleRate)
    : m_rate(std::max(sampleRate, 1000)),
      m_window(static_cast<std::size_t>(2 * ((m_rate + 99) / 100))),
      m_fft(std::make_unique<Fft>(powerOfTwoFrom(m_window))), m_hann(m_window),
      m_ring(m_window, 0.0f), m_history(kChangeDistance + 1) {
    for (std::size_t i = 0; i < m_window; ++i)
        m_hann[i] =
            0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * float(i) / float(m_window - 1));
    const double binHz = double(m_rate) / double(m_fft->size);
    const int bins = static_cast<int>(m_fft->size / 2);
    const auto bin = [&](double hz) {
        return std::clamp(static_cast<int>(std::lround(hz / binHz)), 1, bins);
    };
    m_low = bin(60);
    m_speech = bin(300);
    m_high = bin(3400);
    m_top = bin(8000);
    m_nextFrameAt = frameEnd(0);
}

SpeechFeatures::~SpeechFeatures() = default;

std::int64_t SpeechFeatures::frameEnd(std::int64_t k) const {
    // Frame k covers [k, k + 1) * 10 ms; its window reaches 5 ms either side of that.
    const std::int64_t centre = ((2 * k + 1) * m_rate) / 200;
    return centre + static_cast<std::int64_t>(m_window / 2);
}

FrameFeatures SpeechFeatures::frame() {
    for (std::size_t i = 0; i < m_window; ++i) {
        std::size_t at = m_next + i;
        if (at >= m_window)
            at -= m_window;
        m_fft->input[i] = m_ring[at] * m_hann[i];
    }
    fftwf_execute(m_fft->plan);
    // A full-scale sine puts a quarter of the window's length into its bin.
    const double fullScale = double(m_window) * double(m_window) / 16;
    const auto power = [&](int bin) {
        const double re = m_fft->output[bin][0];
        const double im = m_fft->output[bin][1];
        return (re * re + im * im) / fullScale;
    };
    FrameFeatures f;
    double low = 0;
    double high = 0;
    for (int bin = m_low; bin < m_speech; ++bin)
        low += power(bin);
    for (int bin = m_high; bin < m_top; ++bin)
        high += power(bin);
    std::vector<float> magnitudes = std::move(m_history.front());
    std::rotate(m_history.begin(), m_history.begin() + 1, m_history.end());
    magnitudes.resize(static_cast<std::size_t>(m_high - m_speech));
    double band = 0;
    double logs = 0;
    for (int bin = m_speech; bin < m_high; ++bin) {
        const double p = power(bin);
        band += p;
        logs += std::log(p + 1e-14);
        magnitudes[static_cast<std::size_t>(bin - m_speech)] = static_cast<float>(std::sqrt(p));
    }
    const int count = m_high - m_speech;
    f.speechBand = static_cast<float>(band);
    f.lowBand = static_cast<float>(low);
    f.highBand = static_cast<float>(high);
    f.flatness = band > 0 ? static_cast<float>(std::exp(logs / count) / (band / count)) : 1.0f;
    std::vector<float>& strongest = m_strongest;
    strongest.assign(magnitudes.begin(), magnitudes.end());
    const int keep = std::min(kStrongestBins, count);
    std::partial_sort(strongest.begin(), strongest.begin() + keep, strongest.end(),
                      std::greater<>());
    double top = 0;
    for (int k = 0; k < keep; ++k)
        top +=
            double(strongest[static_cast<std::size_t>(k)]) * strongest[static_cast<std::size_t>(k)];
    f.peakShare = band > 0 ? static_cast<float>(top / band) : 0.0f;
    const std::vector<float>& before = m_history.front();
    if (before.size() == magnitudes.size()) {
        double dot = 0;
        double a = 0;
        double b = 0;
        for (std::size_t i = 0; i < magnitudes.size(); ++i) {
            dot += double(magnitudes[i]) * before[i];
            a += double(magnitudes[i]) * magnitudes[i];
            b += double(before[i]) * before[i];
        }
        f.change = a > 0 && b > 0 ? static_cast<float>(1 - dot / std::sqrt(a * b)) : 0.0f;
    }
    m_history.back() = std::move(magnitudes);
    return f;
}
