#pragma once

#include "core/TimeDigits.h"
#include "core/storage/BlockStore.h"
#include "core/storage/ByteString.h"

#include <cstdint>
#include <string_view>

// One subtitle: when it starts and finishes, as the time digits show them and in seconds, and
// its one or two lines of text. The seconds come first so that nothing is lost to padding.
struct SubtitleEntry {
    double startSeconds = 0;
    double finishSeconds = 0;
    TimeDigits startDigits;
    TimeDigits finishDigits;
    ByteString firstLine;
    ByteString secondLine;

    // Both times from their digits, the seconds computed from the digits, the start first: two
    // times that read alike then have equal seconds. Raises IntegerConversionError naming the
    // first field that is no whole number; the digits are stored by then.
    void setTimes(const TimeDigits& start, const TimeDigits& finish) {
        startDigits = start;
        finishDigits = finish;
        setSecondsFromDigits();
    }
    // The same for digits set in place.
    void setSecondsFromDigits() {
        startSeconds = secondsFromDigits(startDigits);
        finishSeconds = secondsFromDigits(finishDigits);
    }

    friend bool operator==(const SubtitleEntry&, const SubtitleEntry&) = default;
};

// An entry's times as they stand, to be given back to it later.
struct EntryTimes {
    TimeDigits startDigits;
    TimeDigits finishDigits;
    double startSeconds = 0;
    double finishSeconds = 0;

    static EntryTimes of(const SubtitleEntry& entry) {
        return {entry.startDigits, entry.finishDigits, entry.startSeconds, entry.finishSeconds};
    }
    // Times of whole milliseconds below 100 hours, in normal form, with the seconds their digits
    // read as.
    static EntryTimes fromMilliseconds(std::int64_t start, std::int64_t finish) {
        return {digitsFromMilliseconds(start), digitsFromMilliseconds(finish),
                secondsOfMilliseconds(start), secondsOfMilliseconds(finish)};
    }
    void giveTo(SubtitleEntry& entry) const {
        entry.startDigits = startDigits;
        entry.finishDigits = finishDigits;
        entry.startSeconds = startSeconds;
        entry.finishSeconds = finishSeconds;
    }
    // Whether fromMilliseconds() of the times the entry's seconds read as gives its times
    // exactly.
    static bool inNormalForm(const SubtitleEntry& entry) {
        return inNormalForm(entry.startDigits, entry.startSeconds) &&
               inNormalForm(entry.finishDigits, entry.finishSeconds);
    }
    friend bool operator==(const EntryTimes&, const EntryTimes&) = default;

private:
    // As secondsFromDigits() reads the digits of the same time: whole seconds, then the
    // milliseconds added.
    static double secondsOfMilliseconds(std::int64_t ms) {
        return static_cast<double>(ms / 1000) + static_cast<double>(ms % 1000) / 1000.0;
    }
    static bool inNormalForm(const TimeDigits& t, double seconds) {
        unsigned h = 0, m = 0, s = 0, ms = 0;
        if (!(t.hours.fullOfDigits(h) && t.minutes.fullOfDigits(m) && t.seconds.fullOfDigits(s) &&
              t.milliseconds.fullOfDigits(ms) && m < 60 && s < 60))
            return false;
        return seconds == secondsOfMilliseconds(((std::int64_t{h} * 60 + m) * 60 + s) * 1000 + ms);
    }
};

// An entry timed by two time texts, as they stand in the start and finish fields. Raises
// IntegerConversionError like setTimes().
SubtitleEntry entryFromTimeTexts(std::string_view start, std::string_view finish,
                                 std::string_view text = {}, std::string_view text2 = {});

// A long list costs this much per entry beyond its texts.
static_assert(sizeof(SubtitleEntry) <= 56);

// An entry holds its texts by their addresses elsewhere and nothing refers to an entry's own
// bytes, so the list may move entries around as bytes.
template <>
inline constexpr bool kMovableAsBytes<SubtitleEntry> = true;
