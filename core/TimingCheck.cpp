#include "core/TimingCheck.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Characters that form a grapheme cluster of their own whatever stands beside them, as long as
// nothing beside them is a combining mark, a joiner, a Hangul jamo or a regional indicator (all
// outside these ranges). CR before LF is the one pair among them, handled by the caller.
bool standsAlone(char32_t c) {
    return c < 0x300 || (c >= 0x370 && c <= 0x482) || (c >= 0x48A && c <= 0x52F) ||
           (c >= 0x1E00 && c <= 0x1FFF) ||
           (c >= 0x2000 && c <= 0x206F && c != 0x200C && c != 0x200D) ||
           (c >= 0x20A0 && c <= 0x20CF) || (c >= 0x2100 && c <= 0x2BFF) ||
           (c >= 0x3000 && c <= 0x3029) || (c >= 0x3030 && c <= 0x3098) ||
           (c >= 0x309B && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF01 && c <= 0xFF9D) || c == 0xFFFD;
}

// A time text is rounded to the millisecond, so the span between two of them may read up to a
// millisecond short or long of what the frames it was taken from make.
constexpr double kRoundingMs = 1;

long long milliseconds(double seconds) {
    return std::llround(seconds * 1000);
}

} // namespace

double readingTime(std::size_t characters, const TimingLimits& limits) {
    const double seconds = static_cast<double>(characters) / limits.maxCharactersPerSecond;
    return std::max(limits.minDuration, std::min(seconds, limits.maxDuration));
}

std::size_t readingLength(std::string_view bytes, const TextCharset& charset,
                          const ClusterCounter& countClusters) {
    std::size_t count = 0;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < bytes.size();) {
        // ASCII, most of any text, without a call.
        const auto byte = static_cast<unsigned char>(bytes[pos]);
        const char32_t c = byte < 0x80 ? (++pos, char32_t{byte}) : charset.next(bytes, pos);
        if (!standsAlone(c))
            return countClusters(charset.toUtf8(bytes));
        if (!(c == '\n' && previous == '\r'))
            ++count;
        previous = c;
    }
    return count;
}

TimingCheck::TimingCheck(ClusterCounter countClusters)
    : m_countClusters(std::move(countClusters)) {}

void TimingCheck::entriesInserted(int first, int last) {
    if (first < 0 || last < first || static_cast<std::size_t>(first) > m_lengths.size())
        return forget();
    m_lengths.insert(m_lengths.begin() + first, static_cast<std::size_t>(last - first + 1),
                     kUncounted);
}

void TimingCheck::entriesChanged(int first, int last) {
    if (first < 0 || last < first || static_cast<std::size_t>(last) >= m_lengths.size())
        return forget();
    std::fill(m_lengths.begin() + first, m_lengths.begin() + last + 1, kUncounted);
}

void TimingCheck::entriesRemoved(int first, int last) {
    if (first < 0 || last < first || static_cast<std::size_t>(last) >= m_lengths.size())
        return forget();
    m_lengths.erase(m_lengths.begin() + first, m_lengths.begin() + last + 1);
}

void TimingCheck::forget() {
    // Released, not only emptied: a closed window keeps nothing of a long list.
    std::vector<Lengths>().swap(m_lengths);
}

std::vector<TimingFinding> TimingCheck::run(const EntryList& entries, const TextCharset& charset,
                                            const TimingLimits& limits, double frameRate) {
    const auto count = static_cast<std::size_t>(entries.count());
    if (m_lengths.size() != count) {
        forget();
        m_lengths.assign(count, kUncounted);
    }
    const auto length = [&](const ByteString& line) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(
            readingLength(line.view(), charset, m_countClusters), UINT32_MAX - 1));
    };
    const double frameMs = 1000 / (frameRate > 0 ? frameRate : 25);
    const double minGapMs = limits.minGapFrames * frameMs;
    const double minDurationMs = limits.minDuration * 1000;
    const double maxDurationMs = limits.maxDuration * 1000;

    std::vector<TimingFinding> findings;
    std::size_t i = 0;
    const SubtitleEntry* previous = nullptr;
    TimingFinding pending;
    // Each entry is finished once the next one is known, for its gap.
    const auto finish = [&](const SubtitleEntry* next) {
        if (next) {
            pending.gap = next->startSeconds - previous->finishSeconds;
            if (milliseconds(next->startSeconds) - milliseconds(previous->finishSeconds) <
                minGapMs - kRoundingMs)
                pending.problems |= static_cast<std::uint8_t>(TimingProblem::SmallGap);
        }
        if (pending.problems)
            findings.push_back(pending);
    };
    for (const SubtitleEntry& entry : entries) {
        if (previous)
            finish(&entry);
        Lengths& lengths = m_lengths[i];
        if (lengths.first == kUncounted.first) {
            lengths.first = length(entry.firstLine);
            lengths.second = length(entry.secondLine);
        }
        const long long durationMs =
            milliseconds(entry.finishSeconds) - milliseconds(entry.startSeconds);
        const double characters = double(lengths.first) + double(lengths.second);
        pending = TimingFinding();
        pending.index = static_cast<int>(i);
        pending.start = entry.startSeconds;
        pending.duration = entry.finishSeconds - entry.startSeconds;
        pending.longestLine = static_cast<int>(std::max(lengths.first, lengths.second));
        pending.charactersPerSecond = durationMs > 0   ? characters * 1000 / double(durationMs)
                                      : characters > 0 ? HUGE_VAL
                                                       : 0;
        const auto flag = [&](TimingProblem problem, bool broken) {
            if (broken)
                pending.problems |= static_cast<std::uint8_t>(problem);
        };
        flag(TimingProblem::TooFast,
             characters > 0 &&
                 (durationMs <= 0 ||
                  characters * 1000 > limits.maxCharactersPerSecond * double(durationMs)));
        flag(TimingProblem::TooShort, double(durationMs) < minDurationMs - kRoundingMs);
        flag(TimingProblem::TooLong, double(durationMs) > maxDurationMs + kRoundingMs);
        flag(TimingProblem::LongLine, pending.longestLine > limits.maxLineLength);
        previous = &entry;
        ++i;
    }
    if (previous)
        finish(nullptr);
    return findings;
}
