#pragma once

#include "analysis/MediaFacts.h"
#include "core/FileDescriptor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
class FileSource;

// Why a file could not be analysed; the window shows its own line instead of this text.
class MediaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An opened media file, its demuxer ready: the one regular file named, never a file or an address
// named inside it. Every wait on the file ends once `cancel` is set.
// Times are given as the player counts them: from the file's start time.
class MediaFile {
public:
    // Raises MediaError when the file cannot be opened as media.
    MediaFile(const std::string& fileName, const std::atomic<bool>& cancel);
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    AVFormatContext* context() const { return m_context; }
    // The stream the player would pick of that AVMediaType, or -1.
    int bestStream(int mediaType) const;
    // Seconds from the start of playback of a time stamp of a stream.
    double secondsOf(int stream, long long timestamp) const;
    // Seconds from the start of playback of the end of the file, as far as the container says.
    double duration() const;

    // Decodes `stream` alone from where the demuxer stands, handing each frame to `take`, until
    // the end or `cancel`. `tune` may set the decoder up before it opens. Raises MediaError when
    // the stream cannot be decoded; returns false when cancelled.
    bool decode(int stream, const std::atomic<bool>& cancel,
                const std::function<void(AVCodecContext&, const AVCodec&)>& tune,
                const std::function<void(AVFrame&)>& take);

    // Keyframes from the container's index; from the packets' flags, read without decoding,
    // where the container keeps no index.
    MediaFacts facts();

private:
    void open(const std::string& fileName, const std::atomic<bool>& cancel);
    static int interrupted(void* cancel);
    // Only that stream's packets are read from now on.
    void readOnly(int stream);
    void seekToStart(int stream);

    Fd m_file;
    std::unique_ptr<FileSource> m_source;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_context = nullptr;
};
