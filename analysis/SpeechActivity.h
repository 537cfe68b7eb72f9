#pragma once

#include "analysis/ColumnRuns.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The frames as they are kept between runs: those stored, where they stand, and how many frames
// the sound has in all.
struct StoredSpeech {
    std::vector<std::uint8_t> frames;
    std::vector<ColumnRun> runs;
    std::uint64_t count = 0;

    friend bool operator==(const StoredSpeech&, const StoredSpeech&) = default;
};

// Where the sound of a video has speech, a byte per 10 ms from its start (core/SpeechFrames.h):
// 1 where someone speaks. Found in the same decoding as the peaks, by one thread while another
// draws it. Two hours take 703 KiB; the silence of a gap in the stream takes nothing.
class SpeechActivity {
public:
    // As far as frames() reaches: a day, far beyond any film.
    static constexpr std::size_t kMostFrames = 24 * 3600 * 100;

    // The frames as read under the lock.
    class View {
    public:
        std::size_t count() const { return m_runs.count(); }
        // Whether frame `f` has speech; none where silence was skipped or past the end.
        bool speech(std::size_t f) const {
            const std::optional<std::size_t> at = m_runs.storedAt(f, m_frames.size());
            return at && m_frames[*at] != 0;
        }

    private:
        friend class SpeechActivity;
        View(const std::vector<std::uint8_t>& frames, const ColumnRuns& runs)
            : m_frames(frames), m_runs(runs) {}
        const std::vector<std::uint8_t>& m_frames;
        const ColumnRuns& m_runs;
    };

    void reserve(std::size_t frames);
    void append(const std::uint8_t* frames, std::size_t n);
    // `n` frames of silence, which take no room.
    void skip(std::size_t n);
    // Replaces what is there with what was kept.
    void restore(const StoredSpeech& kept);
    std::size_t count() const;
    // Every frame up to kMostFrames, for the synchronisation and the snaps.
    std::vector<std::uint8_t> frames() const;
    // What is kept for the next opening.
    StoredSpeech stored() const;
    // Calls reader(view) under the lock: keep it short.
    template <class Reader>
    void read(Reader&& reader) const {
        const std::lock_guard lock(m_mutex);
        reader(View(m_frames, m_runs));
    }

private:
    void appendLocked(const std::uint8_t* frames, std::size_t n);

    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_frames;
    ColumnRuns m_runs;
};
