#include "formats/WebVttText.h"

#include "formats/HtmlText.h"

#include <algorithm>

namespace {

std::string_view withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

bool startsBlockOf(std::string_view line, std::string_view keyword) {
    return line.starts_with(keyword) &&
           (line.size() == keyword.size() || line[keyword.size()] == ' ' ||
            line[keyword.size()] == '\t');
}

// A block that shows nothing: its first line names it, and no line of it times a cue.
bool droppedBlock(std::string_view block) {
    block.remove_prefix(std::min(block.size(), block.find_first_not_of("\r\n")));
    const std::string_view first = withoutCarriageReturn(block.substr(0, block.find('\n')));
    return (startsBlockOf(first, "STYLE") || startsBlockOf(first, "REGION") ||
            startsBlockOf(first, "NOTE")) &&
           block.find("-->") == std::string_view::npos;
}

} // namespace

bool looksLikeWebVtt(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text.starts_with("WEBVTT") && (text.size() == 6 || text[6] == ' ' || text[6] == '\t' ||
                                          text[6] == '\n' || text[6] == '\r');
}

std::string readableWebVtt(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    bool header = true;
    std::size_t at = 0;
    while (at < text.size()) {
        // A block: the lines up to the first empty one after some text, that one included.
        std::size_t end = at;
        bool textSeen = false;
        while (end < text.size()) {
            const std::size_t lineEnd = std::min(text.find('\n', end), text.size());
            const bool empty = withoutCarriageReturn(text.substr(end, lineEnd - end)).empty();
            end = std::min(lineEnd + 1, text.size());
            if (empty && textSeen)
                break;
            textSeen = textSeen || !empty;
        }
        const std::string_view block = text.substr(at, end - at);
        if (header || !droppedBlock(block))
            kept.append(block);
        header = header && !textSeen;
        at = end;
    }
    std::string readable = decodedHtmlEntitiesKeepingMarkup(kept);
    // FFmpeg's decoder makes ASS text of a cue, escaping its braces but not its backslashes: a
    // word joiner after each keeps "\\N" typed from becoming a line break (linesOfAssText drops
    // it again).
    for (std::size_t at = readable.find('\\'); at != std::string::npos;
         at = readable.find('\\', at + 1))
        readable.insert(at + 1, "\xE2\x81\xA0");
    return readable;
}
