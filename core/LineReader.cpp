#include "LineReader.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

LineReader::LineReader(int fd, std::string path, std::size_t chunk)
    : m_fd(fd), m_path(std::move(path)), m_chunk(std::max<std::size_t>(chunk, 1)) {
    skipByteOrderMark();
}

void LineReader::makeRoom() {
    if (m_pos > 0) {
        // Only the unread rest moves; a long line moves once, since it then starts at 0.
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
        for (Search* search : {&m_cr, &m_lf}) {
            search->found =
                search->found != kNone && search->found >= m_pos ? search->found - m_pos : kNone;
            search->searched = search->searched > m_pos ? search->searched - m_pos : 0;
        }
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_capacity - m_end >= m_chunk)
        return;
    // Room for two reads at first; after that only a line longer than a read grows the buffer,
    // and doubling keeps the copies of a growing line linear in its length.
    const std::size_t capacity = std::max(m_capacity * 2, 2 * m_chunk);
    char* grown = static_cast<char*>(std::realloc(m_buffer.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    m_buffer.release();
    m_buffer.reset(grown);
    m_capacity = capacity;
}

bool LineReader::fill() {
    if (m_eof)
        return false;
    makeRoom();
    char* const at = m_buffer.get() + m_end;
    ssize_t n;
    do {
        n = ::read(m_fd, at, m_chunk);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw IoError::fromErrno(errno, m_path);
    if (n == 0) {
        m_eof = true;
        return false;
    }
    const auto got = static_cast<std::size_t>(n);
    if (const void* stop = std::memchr(at, 26, got)) {
        m_end += static_cast<std::size_t>(static_cast<const char*>(stop) - at);
        m_eof = true;
        return true;
    }
    m_end += got;
    return true;
}

std::size_t LineReader::next(Search& search, char byte) {
    if (search.found != kNone && search.found >= m_pos)
        return search.found;
    const std::size_t from = std::max(search.searched, m_pos);
    const void* hit = std::memchr(m_buffer.get() + from, byte, m_end - from);
    if (!hit) {
        search.found = kNone;
        search.searched = m_end;
        return kNone;
    }
    search.found = static_cast<std::size_t>(static_cast<const char*>(hit) - m_buffer.get());
    search.searched = search.found + 1;
    return search.found;
}

void LineReader::skipByteOrderMark() {
    while (m_end < 3 && fill()) {
    }
    if (m_end >= 3 && std::memcmp(m_buffer.get(), "\xEF\xBB\xBF", 3) == 0)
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
        const std::size_t cr = next(m_cr, '\r');
        const std::size_t stop = std::min(cr, next(m_lf, '\n'));
        if (stop != kNone) {
            // A CR as the last buffered byte may be followed by an LF that is not read yet.
            if (stop == cr && stop + 1 == m_end && !m_eof) {
                fill(); // may move the buffer: look again
                continue;
            }
            std::size_t after = stop + 1;
            if (stop == cr && after < m_end && m_buffer.get()[after] == '\n')
                ++after;
            const std::string_view line(m_buffer.get() + m_pos, stop - m_pos);
            m_pos = after;
            return line;
        }
        if (!fill()) {
            const std::string_view line(m_buffer.get() + m_pos, m_end - m_pos);
            m_pos = m_end;
            return line;
        }
    }
}
