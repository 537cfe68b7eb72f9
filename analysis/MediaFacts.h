#pragma once

#include <vector>

// What the container of a video says at once, without decoding.
struct MediaFacts {
    // Seconds; 0 when the container does not say.
    double duration = 0;
    // Frames a second of the video; 0 when it has none or does not say.
    double frameRate = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    // Seconds of the video's keyframes from the start of playback, ascending.
    std::vector<double> keyframes;
};
