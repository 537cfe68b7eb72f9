#pragma once

#include <atomic>
#include <functional>
#include <vector>

class MediaFile;

// Finds hard cuts in a file's picture: each frame, decoded small and averaged into cells, is
// compared with the one before, scored the way FFmpeg's scene detection scores frames: the mean
// absolute difference of the two, as a fraction of full scale, counted only as far as it also
// differs from the previous difference (a pan changes every frame by about as much, a cut changes
// one frame).
class SceneCutDetector {
public:
    // A frame scoring above this starts a new shot.
    static constexpr double kThreshold = 0.3;

    // Seconds from the start of playback of each frame that starts a new shot, ascending; stops
    // early, with what it found so far, when `cancel` is set. Raises MediaError when the file has
    // no picture that decodes.
    std::vector<double> detect(MediaFile& file, const std::atomic<bool>& cancel,
                               const std::function<void(double)>& progress) const;
};
