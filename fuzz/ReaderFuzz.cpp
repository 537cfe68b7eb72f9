// Reads arbitrary bytes as a subtitle file in both modes and checks what must hold whatever the
// input: the same lines, entries and outcome whatever the buffer size, and seconds that always
// agree with the digits they came from.
#include "core/Errors.h"
#include "core/LineReader.h"
#include "core/SubtitleReader.h"
#include "core/TextCharset.h"
#include "core/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    std::vector<SubtitleEntry> entries;
    std::string result;
};

int memoryFile(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    return fd;
}

Outcome readAll(int fd, ReadMode mode, std::size_t chunk, double lastFinish) {
    ::lseek(fd, 0, SEEK_SET);
    EntryList list;
    if (mode == ReadMode::Append) {
        SubtitleEntry last;
        last.finishSeconds = lastFinish;
        list.append(last);
    }
    Outcome outcome;
    try {
        TextCharset charset = TextCharset::utf8();
        outcome.result = readSubtitleFd(fd, "fuzz", list, charset, mode, chunk) ? "true" : "false";
    } catch (const IoError& e) {
        std::abort(); // a memory file never fails to read
    } catch (const UserError& e) {
        outcome.result = e.text();
    }
    for (const SubtitleEntry& e : list)
        outcome.entries.push_back(e);
    return outcome;
}

std::vector<std::string> splitLines(int fd, std::size_t chunk) {
    ::lseek(fd, 0, SEEK_SET);
    LineReader input(fd, "fuzz", chunk);
    std::vector<std::string> lines;
    while (input.hasInput())
        lines.emplace_back(input.readLine());
    return lines;
}

// The line rules written as plainly as possible, over the whole input at once.
std::vector<std::string> referenceLines(std::string bytes) {
    const bool little = bytes.compare(0, 2, "\xFF\xFE") == 0;
    if (little || bytes.compare(0, 2, "\xFE\xFF") == 0)
        bytes = utf8FromUtf16(std::string_view(bytes).substr(2), little);
    else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (const auto stop = bytes.find('\x1A'); stop != std::string::npos)
        bytes.resize(stop);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks a small buffer size and the last finish for append mode.
    const std::size_t chunk = 1 + data[0] % 7;
    const double lastFinish = data[0] / 16;
    ++data;
    --size;

    const int fd = memoryFile(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // A buffer larger than the input reads it in one go.
    const std::size_t whole = size + 1;
    const auto lines = splitLines(fd, chunk);
    check(lines == splitLines(fd, whole), "lines depend on the buffer size");
    check(lines == referenceLines(bytes), "lines differ from the plain split");

    for (const ReadMode mode : {ReadMode::Fresh, ReadMode::Append}) {
        const Outcome small = readAll(fd, mode, chunk, lastFinish);
        const Outcome large = readAll(fd, mode, whole, lastFinish);
        check(small.result == large.result, "outcome depends on the buffer size");
        check(small.entries == large.entries, "entries depend on the buffer size");
        check(mode == ReadMode::Append || small.result != "false", "fresh mode stopped on order");
        for (const SubtitleEntry& e : small.entries) {
            if (&e == &small.entries.front() && mode == ReadMode::Append)
                continue;
            check(e.startSeconds == secondsFromDigits(e.startDigits), "start seconds disagree");
            check(e.finishSeconds == secondsFromDigits(e.finishDigits), "finish seconds disagree");
            check(mode == ReadMode::Fresh || e.startSeconds > lastFinish, "appended out of order");
        }
    }
    ::close(fd);
    return 0;
}
