#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// How loud each band of frequencies is, a column per 1/kColumnsPerSecond of a second, filled by
// one thread while another draws it. Bands are spaced evenly on a logarithmic scale from
// kLowestHz to kHighestHz; each is a byte, 0 for 100 dB below full scale or less, 255 for full
// scale. Two hours take 13 MiB.
class Sonogram {
public:
    static constexpr int kColumnsPerSecond = 40;
    static constexpr int kBands = 48;
    static constexpr double kLowestHz = 60;
    static constexpr double kHighestHz = 8000;

    void reserve(std::size_t columns);
    // `bands` holds kBands bytes per column.
    void append(const std::uint8_t* bands, std::size_t columns);
    std::size_t count() const;
    // Calls reader(bands, columns) under the lock: keep it short.
    template <class Reader>
    void read(Reader&& reader) const {
        std::lock_guard lock(m_mutex);
        reader(m_bands.data(), m_bands.size() / kBands);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_bands;
};
