#include "core/SubtitleWriter.h"

#include "core/Errors.h"
#include "core/SafeSave.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

class OutputBuffer {
public:
    OutputBuffer(int fd, const std::string& target)
        : m_fd(fd), m_target(target), m_buffer(new char[kBufferSize]), m_end(m_buffer.get()) {}

    // Where `size` more bytes (at most the buffer's size) can be written; advance() tells how
    // many were.
    char* room(std::size_t size) {
        if (size > free())
            flush();
        return m_end;
    }
    void advance(char* end) { m_end = end; }

    void put(std::string_view bytes) {
        if (bytes.size() > free()) {
            flush();
            if (bytes.size() > kBufferSize)
                return writeAll(bytes);
        }
        if (!bytes.empty())
            std::memcpy(m_end, bytes.data(), bytes.size());
        m_end += bytes.size();
    }

    void flush() {
        writeAll({m_buffer.get(), static_cast<std::size_t>(m_end - m_buffer.get())});
        m_end = m_buffer.get();
    }

    std::size_t free() const {
        return kBufferSize - static_cast<std::size_t>(m_end - m_buffer.get());
    }

private:
    void writeAll(std::string_view bytes) { ::writeAll(m_fd, bytes, m_target); }

    int m_fd;
    const std::string& m_target;
    std::unique_ptr<char[]> m_buffer;
    char* m_end;
};

// The number of the block, counted up in its decimal text.
class BlockNumber {
public:
    BlockNumber() { m_digits[sizeof m_digits - 1] = '0'; }

    void next() {
        std::size_t i = sizeof m_digits;
        while (i > m_first && m_digits[i - 1] == '9')
            m_digits[--i] = '0';
        if (i == m_first)
            m_digits[--m_first] = '1';
        else
            ++m_digits[i - 1];
    }
    std::string_view text() const { return {m_digits + m_first, sizeof m_digits - m_first}; }

private:
    char m_digits[24];
    std::size_t m_first = sizeof m_digits - 1;
};

// A text line and its line end, in one piece when it fits.
void putLine(OutputBuffer& out, std::string_view text) {
    if (text.size() + 2 > kBufferSize) {
        out.put(text);
        out.put("\r\n");
        return;
    }
    char* at = out.room(text.size() + 2);
    if (!text.empty()) // an empty text may have no address
        std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '\r';
    *at++ = '\n';
    out.advance(at);
}

constexpr std::size_t kLongestHead = 24 + 2 + 2 * kLongestTimeText + 5 + 2;

void writeBlock(const SubtitleEntry& entry, BlockNumber& number, OutputBuffer& out) {
    number.next();
    char* at = out.room(kLongestHead);
    const std::string_view digits = number.text();
    std::memcpy(at, digits.data(), digits.size());
    at += digits.size();
    std::memcpy(at, "\r\n", 2);
    at = putTimeText(at + 2, entry.startDigits);
    std::memcpy(at, " --> ", 5);
    at = putTimeText(at + 5, entry.finishDigits);
    std::memcpy(at, "\r\n", 2);
    out.advance(at + 2);

    putLine(out, entry.firstLine);
    if (!entry.secondLine.empty())
        putLine(out, entry.secondLine);
    putLine(out, {});
}

void writeBlocks(const EntryList& list, OutputBuffer& out) {
    BlockNumber number;
    for (const SubtitleEntry& entry : list)
        writeBlock(entry, number, out);
    out.flush();
}

// Raised inside a save to leave the old file as it was.
struct ListChanged {};

// Entries a lock at a time: long enough to write quickly, short enough that the list's owner
// hardly waits. The buffer is emptied before a part while it has less room than most parts
// take, so that the file is written with no lock held.
constexpr std::size_t kEntriesPerLock = 256;
constexpr std::size_t kRoomForAPart = kBufferSize / 2;

} // namespace

bool writeSubtitleFileWhileUnchanged(const EntryList& list, std::uint64_t version,
                                     const std::string& fileName, TempFiles tempFiles,
                                     mode_t newFileMode) {
    try {
        saveFile(
            fileName,
            [&](int fd) {
                OutputBuffer out(fd, fileName);
                BlockNumber number;
                for (std::size_t first = 0;; first += kEntriesPerLock) {
                    if (out.free() < kRoomForAPart)
                        out.flush();
                    bool more = false;
                    const bool unchanged = list.readPart(version, first, kEntriesPerLock,
                                                         [&](const SubtitleEntry& entry) {
                                                             writeBlock(entry, number, out);
                                                             more = true;
                                                         });
                    if (!unchanged)
                        throw ListChanged{};
                    if (!more)
                        break;
                }
                out.flush();
            },
            tempFiles, newFileMode);
    } catch (const ListChanged&) {
        return false;
    }
    return true;
}

void writeSubtitleFile(const EntryList& list, const std::string& fileName, TempFiles tempFiles) {
    saveFile(
        fileName,
        [&](int fd) {
            OutputBuffer out(fd, fileName);
            writeBlocks(list, out);
        },
        tempFiles);
}
