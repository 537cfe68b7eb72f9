#pragma once

#include "formats/SubtitleTrack.h"

#include <optional>
#include <string>
#include <vector>

// What an import did with the cues it found, told to the user once it is over.
struct ImportReport {
    int read = 0;
    // Entries whose lines past the second were joined to the second.
    int joined = 0;
    // Entries with a line longer than FFmpeg's reader of the format keeps whole.
    int cut = 0;
    // Cues that could not be taken, by reason.
    int withoutTime = 0;
    int endsBeforeStart = 0;
    int outOfRange = 0;
    int unreadable = 0;
    // Events that only draw a picture ({\p1}m 0 0 l ...).
    int drawings = 0;
    // Of a video with several text tracks, the one imported and the others.
    std::optional<SubtitleTrack> trackTaken;
    std::vector<SubtitleTrack> otherTracks;

    int notTaken() const {
        return withoutTime + endsBeforeStart + outOfRange + unreadable + drawings;
    }
    // One notice: the track imported, how many entries were read, and how many were joined, cut
    // or not taken and why.
    std::string notice() const;
};
