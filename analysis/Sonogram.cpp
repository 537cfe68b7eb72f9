/*
 * Keeps band bytes back to back while m_runs places them in time, both under one lock.
 */
#include "analysis/Sonogram.h"

void Sonogram::reserve(std::size_t columns) {
    const std::lock_guard lock(m_mutex);
    m_bands.reserve(columns * kBands);
}

void Sonogram::append(const std::uint8_t* bands, std::size_t columns) {
    const std::lock_guard lock(m_mutex);
    // Counted before the insert: 96 bytes held put the new columns at stored column 2.
    m_runs.append(m_bands.size() / kBands, columns);
    m_bands.insert(m_bands.end(), bands, bands + columns * kBands);
}

void Sonogram::skip(std::size_t columns) {
    const std::lock_guard lock(m_mutex);
    m_runs.skip(columns);
}

std::size_t Sonogram::count() const {
    const std::lock_guard lock(m_mutex);
    return m_runs.count();
}
