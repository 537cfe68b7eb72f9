#include "LineReader.h"

#include "Errors.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

LineReader::LineReader(int fd, std::string path, std::size_t chunk)
    : m_fd(fd), m_path(std::move(path)), m_chunk(chunk < 1 ? 1 : chunk) {
    m_buffer.resize(m_chunk);
    skipByteOrderMark();
}

bool LineReader::fill() {
    if (m_eof)
        return false;
    // An LF found among the old bytes stays valid; if there was none, the new ones may hold one.
    if (m_nextLf < m_pos || m_nextLf >= m_end)
        m_lfKnown = false;
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        if (m_lfKnown)
            m_nextLf -= m_pos;
        m_pos = 0;
    }
    // A line longer than the buffer grows it.
    if (m_buffer.size() - m_end < m_chunk)
        m_buffer.resize(m_end + m_chunk);
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw IoError::fromErrno(errno, m_path);
    if (n == 0) {
        m_eof = true;
        return false;
    }
    const auto got = static_cast<std::size_t>(n);
    if (const void* stop = std::memchr(m_buffer.data() + m_end, 26, got)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(stop) - m_buffer.data());
        m_eof = true;
        return true;
    }
    m_end += got;
    return true;
}

void LineReader::skipByteOrderMark() {
    while (m_end < 3 && fill()) {
    }
    if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
}

bool LineReader::hasInput() {
    while (m_pos == m_end) {
        if (!fill())
            return false;
    }
    return true;
}

std::string_view LineReader::readLine() {
    for (;;) {
        if (!m_lfKnown || m_nextLf < m_pos) {
            const void* lf = std::memchr(m_buffer.data() + m_pos, '\n', m_end - m_pos);
            m_nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - m_buffer.data())
                          : m_end;
            m_lfKnown = true;
        }
        const void* cr = std::memchr(m_buffer.data() + m_pos, '\r', m_nextLf - m_pos);
        const std::size_t stop =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - m_buffer.data())
               : m_nextLf;
        if (stop < m_end) {
            // A CR as the last buffered byte may be followed by an LF that is not read yet.
            if (cr && stop + 1 == m_end && !m_eof) {
                fill();
                continue;
            }
            std::size_t next = stop + 1;
            if (cr && next < m_end && m_buffer[next] == '\n')
                ++next;
            const std::string_view line(m_buffer.data() + m_pos, stop - m_pos);
            m_pos = next;
            return line;
        }
        if (!fill()) {
            const std::string_view line(m_buffer.data() + m_pos, m_end - m_pos);
            m_pos = m_end;
            return line;
        }
    }
}
