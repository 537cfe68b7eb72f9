/*
 * Turns subtitle entries into a byte per 10 ms step of speech, and such bytes back into stretches,
 * beginnings and ends. Both speechFramesOf() share framesUnder(), and speechOnsets() and
 * speechEnds() share edges(), so each pair keeps to the same rounding and borders.
 */
#include "core/SpeechFrames.h"

#include "core/EntryList.h"

#include <algorithm>
#include <cmath>

namespace {

template <class Entries>
std::vector<std::uint8_t> framesUnder(int count, Entries&& entryAt) {
    std::vector<std::uint8_t> frames;
    // Rounds to the nearest step and takes times below 0 as 0: 1.234 s becomes step 123.
    const auto step = [](double seconds) {
        return static_cast<std::size_t>(
            std::max(0.0, std::round(seconds * kSpeechFramesPerSecond)));
    };
    for (int i = 0; i < count; ++i) {
        const SubtitleEntry& entry = entryAt(i);
        const std::size_t from = step(entry.startSeconds);
        const std::size_t to = step(entry.finishSeconds);
        if (to <= from)
            continue;
        // The row only grows, so entries may come in any order or overlap; it ends with the latest
        // finish.
        if (frames.size() < to)
            frames.resize(to, 0);
        std::fill(frames.begin() + static_cast<std::ptrdiff_t>(from),
                  frames.begin() + static_cast<std::ptrdiff_t>(to), std::uint8_t{1});
    }
    return frames;
}

} // namespace

std::vector<std::uint8_t> speechFramesOf(const EntryList& reference) {
    return framesUnder(reference.count(),
                       [&](int i) -> const SubtitleEntry& { return reference.at(i); });
}

std::vector<std::uint8_t> speechFramesOf(std::span<const SubtitleEntry> reference) {
    return framesUnder(static_cast<int>(reference.size()), [&](int i) -> const SubtitleEntry& {
        return reference[static_cast<std::size_t>(i)];
    });
}

namespace {

std::vector<double> edges(std::span<const std::uint8_t> frames, bool onsets) {
    std::vector<double> seconds;
    bool before = false;
    // Goes one past the last frame, which counts as silence, so speech that runs to the end gets
    // its end too: frames 0, 1, 1 give an onset at 0.01 s and an end at 0.03 s.
    for (std::size_t i = 0; i <= frames.size(); ++i) {
        const bool now = i < frames.size() && frames[i] != 0;
        if (now != before && now == onsets)
            seconds.push_back(static_cast<double>(i) / kSpeechFramesPerSecond);
        before = now;
    }
    return seconds;
}

} // namespace

std::vector<SpeechSpan> speechSpans(std::span<const std::uint8_t> frames) {
    std::vector<SpeechSpan> spans;
    for (std::size_t f = 0; f < frames.size();) {
        if (!frames[f]) {
            ++f;
            continue;
        }
        const std::size_t first = f;
        while (f < frames.size() && frames[f])
            ++f;
        spans.push_back({static_cast<std::int64_t>(first) * kSpeechFrameMilliseconds,
                         static_cast<std::int64_t>(f) * kSpeechFrameMilliseconds});
    }
    return spans;
}

std::vector<double> speechOnsets(std::span<const std::uint8_t> frames) {
    return edges(frames, true);
}

std::vector<double> speechEnds(std::span<const std::uint8_t> frames) {
    return edges(frames, false);
}
