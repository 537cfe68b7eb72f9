#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Where the sound of a video has speech, a byte per 10 ms from its start (core/SpeechFrames.h):
// 1 where someone speaks. Found in the same decoding as the peaks, by one thread while another
// draws it. Two hours take 703 KiB.
class SpeechActivity {
public:
    void reserve(std::size_t frames);
    void append(const std::uint8_t* frames, std::size_t n);
    std::size_t count() const;
    // Every frame, for the cache and the synchronisation.
    std::vector<std::uint8_t> frames() const;
    // Calls reader(frames, count) under the lock: keep it short.
    template <class Reader>
    void read(Reader&& reader) const {
        const std::lock_guard lock(m_mutex);
        reader(m_frames.data(), m_frames.size());
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_frames;
};
