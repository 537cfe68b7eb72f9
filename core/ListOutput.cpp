#include "core/ListOutput.h"

#include "core/SafeSave.h"

#include <cstring>

namespace {

// Raised inside a save to leave the old file as it was.
struct ListChanged {};

// Entries a lock at a time: long enough to write quickly, short enough that the list's owner
// hardly waits. The buffer is emptied before a part while it has less room than most parts
// take, so that the file is written with no lock held.
constexpr std::size_t kEntriesPerLock = 256;
constexpr std::size_t kRoomForAPart = OutputBuffer::kSize / 2;

} // namespace

OutputBuffer::OutputBuffer(int fd, const std::string& target)
    : m_fd(fd), m_target(target), m_buffer(new char[kSize]), m_end(m_buffer.get()) {}

void OutputBuffer::put(std::string_view bytes) {
    if (bytes.size() > free()) {
        flush();
        if (bytes.size() > kSize)
            return writeAll(m_fd, bytes, m_target);
    }
    if (!bytes.empty())
        std::memcpy(m_end, bytes.data(), bytes.size());
    m_end += bytes.size();
}

void OutputBuffer::flush() {
    writeAll(m_fd, {m_buffer.get(), static_cast<std::size_t>(m_end - m_buffer.get())}, m_target);
    m_end = m_buffer.get();
}

void putLine(OutputBuffer& out, std::string_view text, std::string_view lineEnd) {
    if (text.size() + lineEnd.size() > OutputBuffer::kSize) {
        out.put(text);
        out.put(lineEnd);
        return;
    }
    char* at = out.room(text.size() + lineEnd.size());
    if (!text.empty()) // an empty text may have no address
        std::memcpy(at, text.data(), text.size());
    at += text.size();
    std::memcpy(at, lineEnd.data(), lineEnd.size());
    out.advance(at + lineEnd.size());
}

bool saveListWhileUnchanged(const EntryList& list, std::uint64_t version,
                            const std::string& fileName, const FileSaver& save,
                            const std::function<void(OutputBuffer&)>& head,
                            const std::function<void(const SubtitleEntry&, OutputBuffer&)>& block) {
    try {
        save([&](int fd) {
            OutputBuffer out(fd, fileName);
            head(out);
            for (std::size_t first = 0;; first += kEntriesPerLock) {
                if (out.free() < kRoomForAPart)
                    out.flush();
                bool more = false;
                const bool unchanged =
                    list.readPart(version, first, kEntriesPerLock, [&](const SubtitleEntry& entry) {
                        block(entry, out);
                        more = true;
                    });
                if (!unchanged)
                    throw ListChanged{};
                if (!more)
                    break;
            }
            out.flush();
        });
    } catch (const ListChanged&) {
        return false;
    }
    return true;
}
