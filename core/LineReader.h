#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

// Splits a file into lines while reading it through one buffer. A line ends at CR LF, at CR or
// at LF; a UTF-8 byte-order mark at the very start is skipped; a byte 26 ends the input.
//
// Every byte is searched for a line end at most once, and a line longer than the buffer grows
// it geometrically, so even a file that is one line of a gigabyte reads in linear time.
class LineReader {
public:
    static constexpr std::size_t kDefaultChunk = 1 << 20;

    // Reads from `fd`, which stays the caller's; `path` only names it in errors. Each read asks
    // for at most `chunk` bytes.
    LineReader(int fd, std::string path, std::size_t chunk = kDefaultChunk);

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
    // The first position at or after the line start that holds `byte`, or kNone.
    std::size_t next(Search& search, char byte);
    void skipByteOrderMark();

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    int m_fd;
    std::string m_path;
    std::size_t m_chunk;
    std::unique_ptr<char, Free> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    Search m_cr;
    Search m_lf;
    bool m_eof = false;
};
