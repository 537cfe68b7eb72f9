/*
 * Lets FFmpeg read from an InputSource through its own buffered reader. Two callbacks cast the
 * opaque pointer back to the source and forward to its virtual read and seek, which answer with
 * FFmpeg's error codes. The source must outlive the reader, which holds a bare pointer to it. Call
 * readOnlyFrom() before opening the format, and free the reader only once the format is closed.
 */
#include "formats/InputSource.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr int kBufferSize = 64 << 10;

int readSource(void* source, std::uint8_t* to, int size) {
    return static_cast<InputSource*>(source)->read(to, size);
}

std::int64_t seekSource(void* source, std::int64_t offset, int whence) {
    // Reduces a size query to the bare flag, since the sources compare it for equality; otherwise
    // the force flag is stripped, which lseek would not know.
    if (whence & AVSEEK_SIZE)
        whence = AVSEEK_SIZE;
    return static_cast<InputSource*>(source)->seek(offset, whence & ~AVSEEK_FORCE);
}

int refuseToOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

} // namespace

int MemorySource::read(std::uint8_t* to, int size) {
    // The subtraction cannot wrap: seek() keeps the position within 0 and the size.
    const std::size_t n = std::min(static_cast<std::size_t>(size), m_bytes.size() - m_pos);
    if (n == 0)
        return AVERROR_EOF;
    std::memcpy(to, m_bytes.data() + m_pos, n);
    m_pos += n;
    return static_cast<int>(n);
}

std::int64_t MemorySource::seek(std::int64_t offset, int whence) {
    const auto size = static_cast<std::int64_t>(m_bytes.size());
    std::int64_t at = offset;
    if (whence == AVSEEK_SIZE)
        return size;
    if (whence == SEEK_CUR)
        at += static_cast<std::int64_t>(m_pos);
    else if (whence == SEEK_END)
        at += size;
    // The end itself is allowed, and the next read there reports end of file; a refused seek
    // leaves the position alone.
    if (at < 0 || at > size)
        return AVERROR(EINVAL);
    m_pos = static_cast<std::size_t>(at);
    return at;
}

int FileSource::read(std::uint8_t* to, int size) {
    for (;;) {
        // Checked again after each interrupted read, so a signal cannot delay cancelling.
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            return AVERROR_EXIT;
        const ssize_t n = ::read(m_fd, to, static_cast<std::size_t>(size));
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR) {
            // Kept so that readingContainer() can report the system's error; end of file and
            // cancelling leave it 0.
            m_error = errno;
            return AVERROR(errno);
        }
    }
}

std::int64_t FileSource::seek(std::int64_t offset, int whence) {
    if (whence == AVSEEK_SIZE) {
        // Asks for the size without moving the file offset.
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? st.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(m_fd, offset, whence);
    return at < 0 ? AVERROR(errno) : at;
}

AVIOContext* inputOver(InputSource& source) {
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    if (!buffer)
        throw std::bad_alloc();
    AVIOContext* io =
        avio_alloc_context(buffer, kBufferSize, 0, &source, readSource, nullptr, seekSource);
    if (!io) {
        // A failed allocation has not taken over the buffer.
        av_free(buffer);
        throw std::bad_alloc();
    }
    return io;
}

void freeInput(AVIOContext*& io) {
    // FFmpeg may have swapped the buffer for another, so the current one is freed; freeing the
    // context does not free it.
    if (io)
        av_freep(&io->buffer);
    avio_context_free(&io);
}

void readOnlyFrom(AVFormatContext& format, AVIOContext* io) {
    format.pb = io;
    // Makes closing the format leave the reader to its owner.
    format.flags |= AVFMT_FLAG_CUSTOM_IO;
    format.io_open = refuseToOpen;
}

bool opensOtherInputs(std::string_view demuxer) {
    // Opened through io_open, which is refused, or on their own, which is not.
    static constexpr std::string_view kOpeners[] = {
        "hls", "applehttp", "dash", "concat", "imf",      "mlv",         "image2",
        "sdp", "rtsp",      "rtp",  "sap",    "avisynth", "vapoursynth", "webm_dash_manifest"};
    return std::find(std::begin(kOpeners), std::end(kOpeners), demuxer) != std::end(kOpeners);
}
