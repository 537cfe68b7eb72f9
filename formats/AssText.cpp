/*
 * Turns the text of an ASS event into the plain lines it shows. The event is first cut down to its
 * text field, then one pass over the characters gathers a line and closes it at each break.
 */
#include "formats/AssText.h"

#include "core/Export.h"

std::vector<std::string> linesOfAssText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    const auto endLine = [&] {
        if (const std::string_view kept = trimmed(line); !kept.empty())
            lines.emplace_back(kept);
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
            // An unknown escape keeps its backslash, and the next character is handled in its own
            // turn: \q stays \q.
            line.push_back(c);
        } else if (c == '{') {
            const std::size_t close = text.find('}', i);
            if (close == std::string_view::npos)
                line.push_back(c); // no block: a brace the text really holds
            else
                i = close;
        } else if (c == '\n') {
            endLine();
        } else if (c != '\r') {
            line.push_back(c);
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
