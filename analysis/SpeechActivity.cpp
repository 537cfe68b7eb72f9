/*
 * Appended frames go byte by byte into m_frames, while skipped ones only advance m_runs, which
 * maps positions in time to indices in m_frames. Both change under m_mutex, so readers find them
 * in step.
 */
#include "analysis/SpeechActivity.h"

#include <algorithm>

void SpeechActivity::reserve(std::size_t frames) {
    const std::lock_guard lock(m_mutex);
    m_frames.reserve(frames);
}

void SpeechActivity::append(const std::uint8_t* frames, std::size_t n) {
    const std::lock_guard lock(m_mutex);
    appendLocked(frames, n);
}

void SpeechActivity::appendLocked(const std::uint8_t* frames, std::size_t n) {
    // Comes before the insert, while the size is still the index where the first new byte will
    // land.
    m_runs.append(m_frames.size(), n);
    m_frames.insert(m_frames.end(), frames, frames + n);
}

void SpeechActivity::skip(std::size_t n) {
    const std::lock_guard lock(m_mutex);
    m_runs.skip(n);
}

void SpeechActivity::restore(const StoredSpeech& kept) {
    const std::lock_guard lock(m_mutex);
    m_frames.clear();
    // m_mutex is already held here, so the callback uses appendLocked: append would lock it a
    // second time.
    m_runs.restore(
        kept.runs, kept.frames.size(), kept.count,
        [&](std::size_t first, std::size_t n) { appendLocked(kept.frames.data() + first, n); });
}

std::size_t SpeechActivity::count() const {
    const std::lock_guard lock(m_mutex);
    return m_runs.count();
}

std::vector<std::uint8_t> SpeechActivity::frames() const {
    const std::lock_guard lock(m_mutex);
    // Zeros stand for skipped frames: 500 appended, 200 skipped and 100 appended give 800 bytes,
    // with 500 to 699 left at 0.
    std::vector<std::uint8_t> all(std::min(m_runs.count(), kMostFrames), 0);
    m_runs.forEachStored(0, all.size(), m_frames.size(),
                         [&](std::size_t from, std::size_t to, std::size_t at) {
                             std::copy(m_frames.begin() + static_cast<std::ptrdiff_t>(from),
                                       m_frames.begin() + static_cast<std::ptrdiff_t>(to),
                                       all.begin() + static_cast<std::ptrdiff_t>(at));
                         });
    return all;
}

StoredSpeech SpeechActivity::stored() const {
    const std::lock_guard lock(m_mutex);
    // Copied under one lock, so bytes, runs and count match.
    return {m_frames, m_runs.runs(), m_runs.count()};
}
