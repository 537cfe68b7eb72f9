#include "SubtitleWriter.h"

#include "Errors.h"
#include "SafeSave.h"

#include <cerrno>
#include <charconv>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

class OutputBuffer {
public:
    OutputBuffer(int fd, const std::string& target) : m_fd(fd), m_target(target) {
        m_buffer.reserve(kBufferSize);
    }

    std::string& text() { return m_buffer; }

    void flushIfFull() {
        if (m_buffer.size() >= kBufferSize - 4096)
            flush();
    }

    void flush() {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw IoError::fromErrno(errno, m_target);
            }
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

private:
    int m_fd;
    const std::string& m_target;
    std::string m_buffer;
};

void writeBlocks(const TEntryList& list, OutputBuffer& out) {
    std::string& text = out.text();
    long long number = 0;
    for (const Ttablazatelem& entry : list) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, ++number).ptr;
        text.append(digits, end);
        text += "\r\n";
        AppendDigitsText(text, entry.StartTime);
        text += " --> ";
        AppendDigitsText(text, entry.FinishTime);
        text += "\r\n";
        text += entry.Text.view();
        text += "\r\n";
        if (!entry.Text2.empty()) {
            text += entry.Text2.view();
            text += "\r\n";
        }
        text += "\r\n";
        out.flushIfFull();
    }
    out.flush();
}

} // namespace

void kiir(const TEntryList& list, const std::string& fileName) {
    saveFile(fileName, [&](int fd) {
        OutputBuffer out(fd, fileName);
        writeBlocks(list, out);
    });
}
