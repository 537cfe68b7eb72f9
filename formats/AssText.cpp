#include "formats/AssText.h"

namespace {

// The line without the blanks at its ends, which players do not show.
std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::vector<std::string> linesOfAssText(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    const auto endLine = [&] {
        if (std::string kept = trimmed(line); !kept.empty())
            lines.push_back(std::move(kept));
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
    for (int field = 0; field < 8; ++field) {
        at = event.find(',', at);
        if (at == std::string_view::npos)
            return {};
        ++at;
    }
    return event.substr(at);
}
