/*
 * Cuts the bytes of a descriptor into lines inside one growing buffer. The constructor looks for a
 * byte-order mark, which settles whether later bytes go straight into the buffer or first through
 * m_raw and iconv. readLine() asks next() for the nearest line end and calls fill() when none is
 * buffered; fill() makes room, takes more text from produce() and cuts it at a byte 26. The unread
 * text lies between m_pos and m_end, and both Search memories hold positions in the same buffer,
 * so whatever moves the bytes must adjust them all.
 */
#include "core/LineReader.h"

#include "core/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>
#include <unistd.h>

namespace {

iconv_t decoderOf(void* decoder) {
    return static_cast<iconv_t>(decoder);
}

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

} // namespace

// A chunk of 0 becomes 1, since a read of no bytes would look like the end of the file.
LineReader::LineReader(int fd, std::string path, std::size_t chunk)
    : m_fd(fd), m_path(std::move(path)), m_chunk(std::max<std::size_t>(chunk, 1)),
      m_room(std::max<std::size_t>(m_chunk, 8)) {
    readByteOrderMark();
}

LineReader::~LineReader() {
    if (m_decoder)
        ::iconv_close(decoderOf(m_decoder));
}

void LineReader::makeRoom() {
    if (m_pos > 0) {
        // Only the unread rest moves; a long line moves once, since it then starts at 0.
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
        // With m_pos at 10, a find at 14 moves to 4 and a search that reached 15 moves to 5; a
        // find before m_pos is used up and forgotten.
        for (Search* search : {&m_cr, &m_lf}) {
            search->found =
                search->found != kNone && search->found >= m_pos ? search->found - m_pos : kNone;
            search->searched = search->searched > m_pos ? search->searched - m_pos : 0;
        }
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_capacity - m_end >= m_room)
        return;
    // Room for two reads at first; after that only a line longer than a read grows the buffer,
    // and doubling keeps the copies of a growing line linear in its length.
    const std::size_t capacity = std::max(m_capacity * 2, 2 * m_room);
    // realloc() leaves the old block alone when it fails, so m_buffer must still own it when
    // bad_alloc is thrown.
    char* grown = static_cast<char*>(std::realloc(m_buffer.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    // The old block is gone or reused by now; resetting without this release would free it a
    // second time.
    m_buffer.release();
    m_buffer.reset(grown);
    m_capacity = capacity;
}

bool LineReader::fill() {
    if (m_eof)
        return false;
    makeRoom();
    const std::size_t got = produce(m_buffer.get() + m_end, m_capacity - m_end);
    if (got == 0) {
        m_eof = true;
        return false;
    }
    const std::size_t from = m_end;
    m_end += got;
    // If the first new byte is a 26, this call adds nothing and still returns true, which is why
    // hasInput() loops.
    endAtByte26(from);
    return true;
}

void LineReader::endAtByte26(std::size_t from) {
    if (const void* stop = std::memchr(m_buffer.get() + from, 26, m_end - from)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(stop) - m_buffer.get());
        m_eof = true;
    }
}

std::size_t LineReader::produce(char* at, std::size_t room) {
    return m_decoder ? decode(at, room) : readRaw(at, std::min(room, m_chunk));
}

std::size_t LineReader::readRaw(char* at, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(m_fd, at, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw IoError::fromErrno(errno, m_path);
    return static_cast<std::size_t>(n);
}

void LineReader::readRawForDecoding() {
    const std::size_t had = m_raw.size();
    m_raw.resize(had + m_chunk);
    const std::size_t got = readRaw(m_raw.data() + had, m_chunk);
    m_raw.resize(had + got);
    if (got == 0)
        m_rawEnd = true;
}

std::size_t LineReader::decode(char* at, std::size_t room) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
    for (;;) {
        if (!m_rawEnd && m_raw.size() < m_chunk)
            readRawForDecoding();
        if (m_raw.empty())
            return 0;
        char* in = m_raw.data();
        std::size_t inLeft = m_raw.size();
        char* out = at;
        std::size_t outLeft = room;
        const std::size_t rc = ::iconv(decoderOf(m_decoder), &in, &inLeft, &out, &outLeft);
        const int err = errno;
        m_raw.erase(0, m_raw.size() - inLeft);
        // With under 3 bytes free, some output has already been produced, as room is at least 8;
        // the bad unit then stays in m_raw for the next call.
        if (rc == kFailed && outLeft >= 3 && (err == EILSEQ || (err == EINVAL && m_rawEnd))) {
            // A lone surrogate, or half a unit at the very end: shown as U+FFFD.
            std::memcpy(out, kReplacement, 3);
            outLeft -= 3;
            m_raw.erase(0, std::min<std::size_t>(m_raw.size(), 2));
        }
        if (outLeft < room)
            return room - outLeft;
        // Nothing decoded yet: half a character waits for the rest of its bytes.
        if (m_rawEnd && m_raw.empty())
            return 0;
        if (!m_rawEnd)
            readRawForDecoding();
    }
}
std::size_t LineReader::next(Search& search, char byte) {
    if (search.found != kNone && search.found >= m_pos)
        return search.found;
    // In a file with LF ends only, the search for CR goes through the buffered bytes once, not
    // once for each line.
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

void LineReader::readByteOrderMark() {
    // The first bytes are taken as they stand, before any decoding or cut at a byte 26.
    makeRoom();
    // A pipe may hand over fewer than 3 bytes at a time, so one read may not show the whole mark.
    while (m_end < 3) {
        const std::size_t got = readRaw(m_buffer.get() + m_end, m_capacity - m_end);
        if (got == 0) {
            m_eof = true;
            break;
        }
        m_end += got;
    }
    const auto startsWith = [&](std::string_view mark) {
        return m_end >= mark.size() && std::memcmp(m_buffer.get(), mark.data(), mark.size()) == 0;
    };
    const bool little = startsWith("\xFF\xFE");
    if (little || startsWith("\xFE\xFF")) {
        const iconv_t decoder = ::iconv_open("UTF-8", little ? "UTF-16LE" : "UTF-16BE");
        if (decoder == reinterpret_cast<iconv_t>(-1))
            throw IoError::fromErrno(errno, m_path);
        m_decoder = decoder;
        m_raw.assign(m_buffer.get() + 2, m_end - 2);
        // The end of the raw bytes is not yet the end of the text: what m_raw holds is still to be
        // decoded, so m_eof is cleared.
        m_rawEnd = m_eof;
        m_eof = false;
        m_end = 0;
        return;
    }
    if (startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    endAtByte26(m_pos);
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
        // kNone is the largest std::size_t, so the minimum is the nearer of the two ends, and
        // kNone only when neither is there.
        const std::size_t stop = std::min(cr, next(m_lf, '\n'));
        if (stop != kNone) {
            // A CR as the last buffered byte may be followed by an LF that is not read yet.
            if (stop == cr && stop + 1 == m_end && !m_eof) {
                fill(); // may move the buffer: look again
                continue;
            }
            // For "a\r\nb" read from 0, stop is 1 and after becomes 3, so CR LF ends one line, not
            // two.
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
