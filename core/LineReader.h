#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits a file into lines while reading it through one buffer. A line ends at CR LF, at CR or
// at LF; a UTF-8 byte-order mark at the very start is skipped; a byte 26 ends the input.
class LineReader {
public:
    static constexpr std::size_t kDefaultChunk = 1 << 20;

    // Reads from `fd`, which stays the caller's; `path` only names it in errors.
    LineReader(int fd, std::string path, std::size_t chunk = kDefaultChunk);

    // Whether at least one byte, a line end included, is left.
    bool hasInput();
    // The next line, without its end; empty when no input is left. The view stays valid until
    // the next call of either method.
    std::string_view readLine();

private:
    // Reads more into the buffer; false at the end of the input.
    bool fill();
    void skipByteOrderMark();

    int m_fd;
    std::string m_path;
    std::size_t m_chunk;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    // Where the next LF at or after m_pos lies (m_end when none is buffered), so that a file of
    // CR line ends is not searched for LF to the end of the buffer once per line.
    std::size_t m_nextLf = 0;
    bool m_lfKnown = false;
    bool m_eof = false;
};
