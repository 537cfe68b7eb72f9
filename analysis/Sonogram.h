#pragma once

#include "analysis/ColumnRuns.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// How loud each band of frequencies is, a column per 1/kColumnsPerSecond of a second, filled by
// one thread while another draws it. Bands are spaced evenly on a logarithmic scale from
// kLowestHz to kHighestHz; each is a byte, 0 for 100 dB below full scale or less, 255 for full
// scale. Two hours take 13 MiB; silence skipped in a gap of the stream takes nothing.
class Sonogram {
public:
    static constexpr int kColumnsPerSecond = 40;
    static constexpr int kBands = 48;
    static constexpr double kLowestHz = 60;
    static constexpr double kHighestHz = 8000;

    // The columns as read under the lock.
    class View {
    public:
        std::size_t count() const { return m_runs.count(); }
        // The kBands bytes of column `c`; null where silence was skipped or past the end.
        const std::uint8_t* column(std::size_t c) const {
            const std::optional<std::size_t> at = m_runs.storedAt(c, m_bands.size() / kBands);
            return at ? m_bands.data() + *at * kBands : nullptr;
        }

    private:
        friend class Sonogram;
        View(const std::vector<std::uint8_t>& bands, const ColumnRuns& runs)
            : m_bands(bands), m_runs(runs) {}
        const std::vector<std::uint8_t>& m_bands;
        const ColumnRuns& m_runs;
    };

    void reserve(std::size_t columns);
    // `bands` holds kBands bytes per column.
    void append(const std::uint8_t* bands, std::size_t columns);
    // `columns` of silence, which take no room.
    void skip(std::size_t columns);
    std::size_t count() const;
    // Calls reader(view) under the lock: keep it short.
    template <class Reader>
    void read(Reader&& reader) const {
        std::lock_guard lock(m_mutex);
        reader(View(m_bands, m_runs));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_bands;
    ColumnRuns m_runs;
};
