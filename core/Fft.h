#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// A plain radix-2 transform for the core, which links no FFT library: the synchronisation
// correlates signals of up to a few hundred thousand points with it, a few times per run.
class Fft {
public:
    // `size` must be a power of two, at least 2.
    explicit Fft(std::size_t size);

    std::size_t size() const { return m_size; }
    // In place; the inverse is not scaled by 1 / size.
    void forward(std::span<std::complex<float>> data) const;
    void inverse(std::span<std::complex<float>> data) const;

private:
    void transform(std::span<std::complex<float>> data, bool inverse) const;

    std::size_t m_size;
    std::vector<std::complex<float>> m_twiddles;
    std::vector<std::uint32_t> m_reversed;
};

// The smallest power of two not below `n` (and not below 2).
std::size_t powerOfTwoFrom(std::size_t n);
