#pragma once

#include "core/EntryList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Bytes gathered into large writes to one file.
class OutputBuffer {
public:
    static constexpr std::size_t kSize = 1 << 20;

    OutputBuffer(int fd, const std::string& target);

    // Where `size` more bytes (at most the buffer's size) can be written; advance() tells how
    // many were.
    char* room(std::size_t size) {
        if (size > free())
            flush();
        return m_end;
    }
    void advance(char* end) { m_end = end; }

    void put(std::string_view bytes);
    void flush();
    std::size_t free() const { return kSize - static_cast<std::size_t>(m_end - m_buffer.get()); }

private:
    int m_fd;
    const std::string& m_target;
    std::unique_ptr<char[]> m_buffer;
    char* m_end;
};

// A text and the line end after it, in one piece when it fits.
void putLine(OutputBuffer& out, std::string_view text, std::string_view lineEnd);

// Gives a file new content written by the function it hands on, which writes from the file's
// start into the descriptor it is given: saveFile() for a file the user names,
// PrivateFolder::replace() in a folder of the program's own. Raises IoError.
using FileSaver = std::function<void(const std::function<void(int fd)>& write)>;

// Writes a list through `save` from a thread other than the list's owner, reading it a part at a
// time under its lock: `head` once, then `block` for each entry in list order. Returns false, and
// leaves whatever stood under the name as it was, when the list is no longer at `version` (the
// owner changed it meanwhile). Raises IoError naming `fileName`.
bool saveListWhileUnchanged(const EntryList& list, std::uint64_t version,
                            const std::string& fileName, const FileSaver& save,
                            const std::function<void(OutputBuffer&)>& head,
                            const std::function<void(const SubtitleEntry&, OutputBuffer&)>& block);
