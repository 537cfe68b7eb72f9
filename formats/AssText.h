#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines a caption shows, from the text of an ASS event as FFmpeg's decoders give it: override
// blocks ({\i1}, {\an8}) go, \N and \n break the line, \h is a blank, \{ \} \\ stand for
// themselves, and a word joiner right after a backslash (which only keeps it from starting an
// escape) goes. What a drawing ({\p1}m 0 0 l 10 0{\p0}) holds is no text; `drawn` learns whether
// there was any. Blanks at a line's ends go, and lines that show nothing are left out.
std::vector<std::string> linesOfAssText(std::string_view text, bool* drawn = nullptr);

// The text field of an ASS event line "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,
// Effect,Text"; empty when the line has fewer fields.
std::string_view textOfAssEvent(std::string_view event);
