/*
 * Scores a subtitle list against speech at many offsets by multiplying spectra instead of summing
 * anew for each offset. The constructor turns the speech into a spectrum once and fixes the
 * transform's size; correlate() only reads both, so one object serves many calls. For each pair of
 * ratios it builds the signals with entrySignal(), transforms them together, multiplies,
 * transforms back and lets lagsOf() pick out and scale the lags.
 */
#include "core/SpeechCorrelation.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds up, so a short last step counts: 41 frames give (41 + 19) / 20 = 3 steps, and no frames
// give 0.
std::size_t stepsOf(std::size_t frames) {
    return (frames + SpeechCorrelation::kStepFrames - 1) / SpeechCorrelation::kStepFrames;
}

} // namespace

// The correlation is circular, so the transform needs room for speech and list together, or lags
// from one end would fall on those of the other. m_steps is declared before m_fft, and m_fft
// before the spectrum, so each is ready when the next one needs it.
SpeechCorrelation::SpeechCorrelation(std::span<const std::uint8_t> speech, std::int64_t longestList)
    : m_steps(stepsOf(speech.size())),
      m_fft(powerOfTwoFrom(
          m_steps +
          static_cast<std::size_t>(std::max<std::int64_t>(0, longestList) / kStepMilliseconds) +
          2)),
      m_speechSpectrum(m_fft.size()) {
    double total = 0;
    for (std::size_t step = 0; step < m_steps; ++step) {
        const std::size_t from = step * kStepFrames;
        const std::size_t to = std::min(speech.size(), from + kStepFrames);
        int on = 0;
        for (std::size_t i = from; i < to; ++i)
            on += speech[i] != 0;
        // The divisor is the same for a short last step, so its missing frames count as silence.
        m_speechSpectrum[step] = static_cast<float>(on) / kStepFrames;
        total += m_speechSpectrum[step].real();
    }
    const float mean = m_steps > 0 ? static_cast<float>(total / double(m_steps)) : 0;
    for (std::size_t step = 0; step < m_steps; ++step)
        m_speechSpectrum[step] -= mean;
    m_fft.forward(m_speechSpectrum);
}

std::vector<float> SpeechCorrelation::entrySignal(std::span<const TimeSpan> spans,
                                                  double ratio) const {
    std::vector<float> signal(m_fft.size(), 0.0f);
    const double limit = static_cast<double>(m_fft.size());
    double first = limit;
    double last = 0;
    for (const TimeSpan& span : spans) {
        if (span.finish <= span.start)
            continue;
        const double from = std::clamp(ratio * double(span.start) / kStepMilliseconds, 0.0, limit);
        const double to = std::clamp(ratio * double(span.finish) / kStepMilliseconds, 0.0, limit);
        first = std::min(first, from);
        last = std::max(last, to);
        // Each step gets the share of it that the entry covers.
        for (auto step = static_cast<std::size_t>(from); step < signal.size() && double(step) < to;
             ++step) {
            // At ratio 1 an entry from 300 to 700 ms runs from step 1.5 to 3.5 and adds 0.5, 1 and
            // 0.5 to steps 1, 2 and 3.
            const double covered =
                std::min(to, double(step + 1)) - std::max(from, static_cast<double>(step));
            signal[step] += static_cast<float>(covered);
        }
    }
    // Without a usable span `first` is still the limit and `last` still 0; the signal is then all
    // zeros.
    if (last <= first)
        return signal;
    const auto begin = static_cast<std::size_t>(first);
    const auto end = std::min(signal.size(), static_cast<std::size_t>(std::ceil(last)));
    double total = 0;
    for (std::size_t step = begin; step < end; ++step)
        total += signal[step];
    // For that one entry steps 1 to 3 have the mean 2/3 and become -1/6, 1/3 and -1/6; the steps
    // outside stay 0.
    const auto mean = static_cast<float>(total / double(end - begin));
    for (std::size_t step = begin; step < end; ++step)
        signal[step] -= mean;
    return signal;
}

SpeechCorrelation::Lags SpeechCorrelation::lagsOf(std::span<const float> correlation,
                                                  std::span<const float> signal,
                                                  double ratio) const {
    const std::size_t n = m_fft.size();
    double energy = 0;
    std::size_t extent = 0;
    for (std::size_t step = 0; step < signal.size(); ++step) {
        energy += double(signal[step]) * signal[step];
        if (signal[step] != 0)
            extent = step + 1;
    }
    Lags lags;
    lags.ratio = ratio;
    // Lags from the list's end at the recording's start to its start at the recording's end.
    lags.firstLag = -static_cast<std::int64_t>(extent);
    const std::size_t count = extent + m_steps;
    lags.values.resize(std::min(count, n));
    // An all-zero signal has no energy; it scores 0 everywhere instead of dividing by zero.
    const float scale =
        energy > 0 ? static_cast<float>(1.0 / (double(n) * std::sqrt(energy))) : 0.0f;
    for (std::size_t k = 0; k < lags.values.size(); ++k) {
        const std::int64_t lag = lags.firstLag + static_cast<std::int64_t>(k);
        // The % operator keeps the sign, so n is added before the second one: with n = 1024, lag
        // -3 is found at 1021 and lag 5 at 5.
        const auto index =
            static_cast<std::size_t>((lag % std::int64_t(n) + std::int64_t(n)) % std::int64_t(n));
        lags.values[k] = correlation[index] * scale;
    }
    return lags;
}

std::vector<SpeechCorrelation::Lags>
SpeechCorrelation::correlate(std::span<const TimeSpan> spans,
                             std::span<const double> ratios) const {
    const std::size_t n = m_fft.size();
    std::vector<Lags> result;
    std::vector<std::complex<float>> packed(n);
    std::vector<float> first(n);
    std::vector<float> second(n);
    std::vector<std::complex<float>> product(n);
    // Two real signals go through one complex transform, as its real and imaginary parts.
    for (std::size_t r = 0; r < ratios.size(); r += 2) {
        // With an odd number of ratios the last one shares its transform with zeros, and the
        // second result is dropped.
        const bool pair = r + 1 < ratios.size();
        const std::vector<float> a = entrySignal(spans, ratios[r]);
        const std::vector<float> b =
            pair ? entrySignal(spans, ratios[r + 1]) : std::vector<float>(n);
        for (std::size_t k = 0; k < n; ++k)
            packed[k] = {a[k], b[k]};
        m_fft.forward(packed);
        // Each list's spectrum apart; the correlation at lag L, the sum of speech[j + L] *
        // entries[j], is the inverse of the speech's spectrum times the conjugate of the list's.
        for (std::size_t k = 0; k < n; ++k) {
            // A real signal's spectrum at n - k is the conjugate of the one at k, so sum and
            // difference part the two lists: at k = 0, z = 3 + 2i mirrors to 3 - 2i and gives 3
            // and 2.
            const std::complex<float> z = packed[k];
            const std::complex<float> mirror = std::conj(packed[(n - k) % n]);
            const std::complex<float> spectrumA = (z + mirror) * 0.5f;
            const std::complex<float> spectrumB = (z - mirror) * std::complex<float>(0, -0.5f);
            const std::complex<float> s = m_speechSpectrum[k];
            // Multiplied by i, the second list's correlation comes back as the imaginary part,
            // while the first one's stays in the real part.
            product[k] =
                s * std::conj(spectrumA) + std::complex<float>(0, 1) * (s * std::conj(spectrumB));
        }
        m_fft.inverse(product);
        for (std::size_t k = 0; k < n; ++k) {
            first[k] = product[k].real();
            second[k] = product[k].imag();
        }
        result.push_back(lagsOf(first, a, ratios[r]));
        if (pair)
            result.push_back(lagsOf(second, b, ratios[r + 1]));
    }
    return result;
}
