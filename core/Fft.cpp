/*
 * Computes complex Fourier transforms in place. The constructor fills two tables, the stage
 * factors and the bit-reversed indices, which the transforms only read. Both directions share one
 * loop, which reorders the data and then merges blocks of doubling length.
 */
#include "core/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

std::size_t powerOfTwoFrom(std::size_t n) {
    std::size_t size = 2;
    while (size < n)
        size *= 2;
    return size;
}

Fft::Fft(std::size_t size) : m_size(size), m_twiddles(size - 1), m_reversed(size) {
    // Each stage's factors side by side, so that its butterflies read them in order; computed in
    // double, as a float recurrence would drift over long transforms.
    for (std::size_t half = 1; half < size; half *= 2) {
        for (std::size_t k = 0; k < half; ++k) {
            const double angle = -std::numbers::pi * double(k) / double(half);
            // Earlier stages take 1 + 2 + ... + half / 2 = half - 1 places, so this one starts
            // there: at 0, 1 and 3 for size 8, 7 factors in all.
            m_twiddles[half - 1 + k] = {float(std::cos(angle)), float(std::sin(angle))};
        }
    }
    int bits = 0;
    while ((std::size_t{1} << bits) < size)
        ++bits;
    // Each index with its low `bits` bits in reverse order: for size 8, 3 (011) gives 6 (110).
    for (std::size_t i = 0; i < size; ++i) {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        m_reversed[i] = r;
    }
}

void Fft::forward(std::span<std::complex<float>> data) const {
    transform(data, false);
}

void Fft::inverse(std::span<std::complex<float>> data) const {
    transform(data, true);
}

void Fft::transform(std::span<std::complex<float>> data, bool inverse) const {
    const std::size_t n = m_size;
    for (std::size_t i = 0; i < n; ++i) {
        // Reversal is its own inverse, so each pair comes up twice; swapping only from the lower
        // index keeps the second visit from undoing the first.
        if (i < m_reversed[i])
            std::swap(data[i], data[m_reversed[i]]);
    }
    // Real and imaginary parts by hand: std::complex's multiplication checks for infinities.
    for (std::size_t half = 1; half < n; half *= 2) {
        const std::complex<float>* factors = m_twiddles.data() + half - 1;
        for (std::size_t start = 0; start < n; start += 2 * half) {
            std::complex<float>* a = data.data() + start;
            std::complex<float>* b = a + half;
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<float> w = factors[k];
                const float wr = w.real();
                // The inverse needs the conjugate factors, so one table serves both directions.
                const float wi = inverse ? -w.imag() : w.imag();
                const float br = b[k].real();
                const float bi = b[k].imag();
                const float tr = br * wr - bi * wi;
                const float ti = br * wi + bi * wr;
                const float ar = a[k].real();
                const float ai = a[k].imag();
                a[k] = {ar + tr, ai + ti};
                b[k] = {ar - tr, ai - ti};
            }
        }
    }
}
