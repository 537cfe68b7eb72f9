#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// Splits a file into lines while reading it through one buffer. A line ends at CR LF, at CR or
// at LF; a UTF-8 byte-order mark at the very start is skipped; a byte 26 ends the input. A file
// that starts with a UTF-16 byte-order mark is decoded to UTF-8 as it is read, and its lines come
// out as UTF-8.
//
// Every byte is searched for a line end at most once, and a line longer than the buffer grows
// it geometrically, so even a file that is one line of a gigabyte reads in linear time.
class LineReader {
public:
    static constexpr std::size_t kDefaultChunk = 1 << 20;

    // Reads from `fd`, which stays the caller's; `path` only names it in errors. Each read asks
    // for at most `chunk` bytes.
    LineReader(int fd, std::string path, std::size_t chunk = kDefaultChunk);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Whether the file is UTF-16, read as UTF-8.
    bool decodesUtf16() const { return m_decoder != nullptr; }

    // Whether at least one byte, a line end included, is left.
    bool hasInput();
    // The next line, without its end; empty when no input is left. The view stays valid until
    // the next call of either method.
    std::string_view readLine();

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Where the next occurrence of one byte lies, remembered between lines.
    struct Search {
        std::size_t found = kNone; // a position holding the byte, or kNone
        std::size_t searched = 0;  // bytes before this, from the line start on, do not hold it
    };

    // Reads more into the buffer; false at the end of the input.
    bool fill();
    void makeRoom();
    // Up to `room` more bytes of text at `at`, read or decoded; 0 at the end of the file.
    std::size_t produce(char* at, std::size_t room);
    std::size_t readRaw(char* at, std::size_t size);
    std::size_t decode(char* at, std::size_t room);
    void readRawForDecoding();
    // Cuts the bytes from `from` on at a byte 26, which ends the input.
    void endAtByte26(std::size_t from);
    // The first position at or after the line start that holds `byte`, or kNone.
    std::size_t next(Search& search, char byte);
    void readByteOrderMark();

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    int m_fd;
    std::string m_path;
    std::size_t m_chunk;
    // The least free room a read or a decoding step gets: a decoded character takes up to 4.
    std::size_t m_room;
    std::unique_ptr<char, Free> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    Search m_cr;
    Search m_lf;
    bool m_eof = false;
    // For a UTF-16 file: the decoder, and the bytes read but not decoded yet.
    void* m_decoder = nullptr;
    std::string m_raw;
    bool m_rawEnd = false;
};
