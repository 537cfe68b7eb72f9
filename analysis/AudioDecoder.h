#pragma once

#include <atomic>
#include <functional>

class MediaFile;

// Samples as planes of floats, one plane per channel.
struct AudioBlock {
    // A time stamp later than any real stream reaches is taken as this, so no count overflows.
    static constexpr double kLatestStartSeconds = 1e9;

    const float* const* planes = nullptr;
    int channels = 0;
    int samples = 0;
    int sampleRate = 0;
    // Seconds from the start of playback of the first sample.
    double startSeconds = 0;
};

// Decodes the sound of a file from its start, on the calling thread.
class AudioDecoder {
public:
    // Samples as the stream has them, or mixed down to one channel at `monoRate` when it is
    // above 0.
    explicit AudioDecoder(int monoRate = 0) : m_monoRate(monoRate) {}

    // Hands every block of the file's chosen audio stream to `sink`, and how far it is (0 to 1)
    // to `progress`, until the end or until `cancel` is set. Packets that do not decode are
    // skipped. Raises MediaError when the file has no sound that decodes at all.
    void decode(MediaFile& file, const std::atomic<bool>& cancel,
                const std::function<void(const AudioBlock&)>& sink,
                const std::function<void(double)>& progress) const;

private:
    int m_monoRate;
};
