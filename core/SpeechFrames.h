#pragma once

#include <cstdint>
#include <span>
#include <vector>

class EntryList;
struct SubtitleEntry;

// Where a recording has speech, in steps of 10 ms from its start: a byte per step, nonzero where
// someone speaks. The media module finds it in a video's sound; a correctly timed subtitle list
// stands for it as well.
inline constexpr int kSpeechFramesPerSecond = 100;
inline constexpr int kSpeechFrameMilliseconds = 1000 / kSpeechFramesPerSecond;

// A stretch of speech, in milliseconds.
struct SpeechSpan {
    std::int64_t start = 0;
    std::int64_t finish = 0;
};

// The stretches of speech in `frames`, ascending and apart.
std::vector<SpeechSpan> speechSpans(std::span<const std::uint8_t> frames);

// The speech a correctly timed list stands for: every step that an entry covers.
std::vector<std::uint8_t> speechFramesOf(const EntryList& reference);
std::vector<std::uint8_t> speechFramesOf(std::span<const SubtitleEntry> reference);

// Seconds where speech begins (the first step of each stretch) and where it ends (the end of its
// last step), ascending.
std::vector<double> speechOnsets(std::span<const std::uint8_t> frames);
std::vector<double> speechEnds(std::span<const std::uint8_t> frames);
