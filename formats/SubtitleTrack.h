#pragma once

#include <string>

// A text subtitle track of a video, as players list it.
struct SubtitleTrack {
    // Counted from 1 among the video's subtitle tracks, pictures included, in the file's order.
    int number = 0;
    // As the file names it ("eng", "fre"); empty when it names none.
    std::string language;
    std::string title;
    // The file marks it as the one to show.
    bool isDefault = false;

    // "2 (eng, Commentary)", or "2" when the file names neither.
    std::string description() const;
};
