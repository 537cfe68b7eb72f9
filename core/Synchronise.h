#pragma once

#include "core/Retiming.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class EntryList;

// The synchronisation of a whole list to the speech of its video: the frame-rate ratio, and for
// each part of the list between the places where the video was cut or had something added, the
// amount it moves by. A time t of an entry in a part becomes ratio * t + offset.

// An entry's times in milliseconds, as the search reads them.
struct TimeSpan {
    std::int64_t start = 0;
    std::int64_t finish = 0;
};

struct SyncPart {
    // Entry indexes, both included.
    int first = 0;
    int last = -1;
    // Milliseconds.
    std::int64_t offset = 0;

    friend bool operator==(const SyncPart&, const SyncPart&) = default;
};

enum class SyncVerdict {
    Found,
    // The list has no entry that lasts.
    NoEntries,
    // Less than a second of speech in the whole recording.
    NoSpeech,
    // Nowhere do entries and speech agree much better than entries placed anywhere would.
    PoorAgreement,
};

struct SyncFinding {
    SyncVerdict verdict = SyncVerdict::NoEntries;
    // new time = ratio * old time + offset of its part.
    double ratio = 1;
    std::vector<SyncPart> parts;
    // The share of the entries' time that lies on speech, before and after; and the share of
    // the recording that is speech, which is what entries placed anywhere would get.
    double agreementBefore = 0;
    double agreement = 0;
    double chance = 0;
};

// Searches every offset within the recording, the usual frame-rate ratios with a fine search
// around the best, and the places where the offset changes. Never refuses on its own account
// but through the verdict. `spans` ascend by start and do not overlap.
SyncFinding findSynchronisation(std::span<const TimeSpan> spans,
                                std::span<const std::uint8_t> speech);

struct Synchronisation {
    SyncFinding finding;
    // The new times when something was found; why they cannot be taken, if they cannot.
    Retiming retiming;
};

// The list's entries synchronised to `speech` (see core/SpeechFrames.h).
Synchronisation synchronise(const EntryList& entries, std::span<const std::uint8_t> speech);

// What the user is told when nothing was found; empty for Found.
std::string_view verdictMessage(SyncVerdict verdict);

// The frame rates the ratio takes a list from and to ("25", "23.976"), when it is one of the
// usual ratios; both empty otherwise.
struct RatePair {
    std::string from;
    std::string to;
};
RatePair usualRatesOf(double ratio);

// One line for each part, as the round-trip tool writes them: the entries, the offset, the
// ratio and how well they agree with the speech.
std::vector<std::string> describeParts(const SyncFinding& finding);
