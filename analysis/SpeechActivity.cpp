#include "analysis/SpeechActivity.h"

void SpeechActivity::reserve(std::size_t frames) {
    const std::lock_guard lock(m_mutex);
    m_frames.reserve(frames);
}

void SpeechActivity::append(const std::uint8_t* frames, std::size_t n) {
    const std::lock_guard lock(m_mutex);
    m_frames.insert(m_frames.end(), frames, frames + n);
}

std::size_t SpeechActivity::count() const {
    const std::lock_guard lock(m_mutex);
    return m_frames.size();
}

std::vector<std::uint8_t> SpeechActivity::frames() const {
    const std::lock_guard lock(m_mutex);
    return m_frames;
}
