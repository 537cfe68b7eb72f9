#include "formats/AssText.h"

#include "core/Export.h"

#include <algorithm>

namespace {

constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";

// The drawing mode an override block leaves: \p0 ends a drawing, \p1 and up start one, and \pos,
// \pbo and the like are other tags.
bool drawingAfter(std::string_view block, bool drawing) {
    for (std::size_t at = block.find("\\p"); at != std::string_view::npos;
         at = block.find("\\p", at + 2)) {
        std::size_t digits = at + 2;
        int scale = 0;
        while (digits < block.size() && block[digits] >= '0' && block[digits] <= '9')
            scale = std::min(scale * 10 + (block[digits++] - '0'), 100);
        if (digits > at + 2)
            drawing = scale > 0;
    }
    return drawing;
}

} // namespace

std::vector<std::string> linesOfAssText(std::string_view text, bool* drawn) {
    std::vector<std::string> lines;
    std::string line;
    bool drawing = false;
    const auto endLine = [&] {
        if (const std::string_view kept = trimmed(line); !kept.empty())
            lines.emplace_back(kept);
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                drawing = drawingAfter(text.substr(i + 1, close - i - 1), drawing);
                i = close;
                continue;
            }
        }
        if (drawing) {
            // Vector commands of a picture, not text.
            if (drawn && c != ' ' && c != '\r' && c != '\n')
                *drawn = true;
            continue;
        }
        if (c == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'N' || next == 'n') {
                endLine();
                ++i;
                continue;
            }
            if (next == 'h' || next == '{' || next == '}' || next == '\\') {
                line.push_back(next == 'h' ? ' ' : next);
                ++i;
                continue;
            }
            line.push_back(c);
            // A word joiner keeps a backslash from starting an escape; it is no text of its own.
            if (text.substr(i + 1, kWordJoiner.size()) == kWordJoiner)
                i += kWordJoiner.size();
        } else if (c == '\n') {
            endLine();
        } else if (c != '\r') {
            line.push_back(c); // also a '{' without a '}': a brace the text really holds
        }
    }
    endLine();
    return lines;
}

std::string_view textOfAssEvent(std::string_view event) {
    std::size_t at = 0;
    // Only the first eight commas separate fields, so commas within the text survive.
    for (int field = 0; field < 8; ++field) {
        at = event.find(',', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    return event.substr(at);
}
