// Imports arbitrary bytes through FFmpeg and checks what must hold whatever the input: a message
// or a list, never a crash; entries ordered by start, seconds that agree with their digits, and
// texts that are UTF-8 lines.
#include "core/Errors.h"
#include "core/Utf8.h"
#include "formats/SubtitleImport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool isLine(std::string_view text) {
    return isValidUtf8(text) && text.find_first_of("\r\n") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the name, which FFmpeg's guess of the format looks at.
    static const char* const names[] = {"in.srt", "in.vtt", "in.ass", "in.sub",
                                        "in.smi", "in.txt", "in.mkv", "in"};
    const char* name = names[data[0] % 8];
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        const ImportedSubtitles imported = importSubtitleBytes(std::move(bytes), name);
        check(imported.report.read == static_cast<int>(imported.entries.size()), "count");
        double start = 0;
        for (const SubtitleEntry& e : imported.entries) {
            check(e.startSeconds >= start, "order");
            start = e.startSeconds;
            check(e.startSeconds == secondsFromDigits(e.startDigits), "start seconds disagree");
            check(e.finishSeconds == secondsFromDigits(e.finishDigits), "finish seconds disagree");
            check(isLine(e.firstLine) && isLine(e.secondLine), "text is no UTF-8 line");
            check(!e.firstLine.empty() || e.secondLine.empty(), "a second line alone");
        }
    } catch (const UserError&) {
    }
    return 0;
}
