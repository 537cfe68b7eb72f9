#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

// Where FFmpeg reads from: bytes in memory, or an open regular file. A demuxer given one opens
// nothing else: openInputOver() refuses it every further file and URL, so a playlist or a
// concatenation inside the input leads nowhere.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual int read(std::uint8_t* to, int size) = 0;
    virtual std::int64_t seek(std::int64_t offset, int whence) = 0;
};

class MemorySource : public InputSource {
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}

    int read(std::uint8_t* to, int size) override;
    std::int64_t seek(std::int64_t offset, int whence) override;

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

// Reads the file open at `fd`, which the caller keeps open. Once `cancel` is set, every read
// fails, so whatever FFmpeg is doing with the file ends.
class FileSource : public InputSource {
public:
    explicit FileSource(int fd, const std::atomic<bool>* cancel = nullptr)
        : m_fd(fd), m_cancel(cancel) {}

    int read(std::uint8_t* to, int size) override;
    std::int64_t seek(std::int64_t offset, int whence) override;
    // The errno of a failed read, or 0.
    int error() const { return m_error; }

private:
    int m_fd;
    const std::atomic<bool>* m_cancel;
    int m_error = 0;
};

// FFmpeg's buffered reader over `source`; raises std::bad_alloc. Free it with freeInput().
AVIOContext* inputOver(InputSource& source);
void freeInput(AVIOContext*& io);

// Sets up `format` to read from `io` alone: no file or URL named inside it is ever opened.
void readOnlyFrom(AVFormatContext& format, AVIOContext* io);

// Demuxers that open files or addresses that the input names (playlists, manifests,
// concatenations, image sequences, session descriptions, scripts): none of them reads only the
// file it is given.
bool opensOtherInputs(std::string_view demuxer);
