/*
 * Turns file bytes into UTF-8 by trying certain evidence first, a byte-order mark and then
 * validity as UTF-8, and lets the detector judge the text line by line only when both fail.
 */
#include "formats/TextFileDecoding.h"

#include "core/Utf8.h"

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string utf8TextOf(std::string bytes, const CharsetFallback& fallback) {
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    else if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF"))
        return utf8FromUtf16(std::string_view(bytes).substr(2), bytes[0] == '\xFF');
    // A file that just lost its UTF-8 mark is checked too: the mark alone does not prove the rest
    // valid.
    if (isValidUtf8(bytes))
        return bytes;
    CharsetDetector detector(fallback);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        detector.feed(std::string_view(bytes).substr(start, end - start));
        // Steps over one break character, so "a\r\nb" feeds "a", an empty line and "b".
        start = end + 1;
    }
    // Also where the user chose UTF-8 for a file that is none: a malformed byte reads as U+FFFD.
    return detector.result().toUtf8(bytes);
}

bool looksLikeText(std::string_view start) {
    return startsWith(start, "\xFF\xFE") || startsWith(start, "\xFE\xFF") ||
           start.find('\0') == std::string_view::npos;
}
