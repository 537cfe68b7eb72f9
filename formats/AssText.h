#pragma once

#include <string>
#include <string_view>
#include <vector>

// The lines a caption shows, from the text of an ASS event as FFmpeg's decoders give it: override
// blocks ({\i1}, {\an8}) go, \N and \n break the line, \h is a blank, and \{ \} \\ stand for
// themselves. Blanks at a line's ends go, and lines that show nothing are left out.
std::vector<std::string> linesOfAssText(std::string_view text);

// The text field of an ASS event line "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,
// Effect,Text"; empty when the line has fewer fields.
std::string_view textOfAssEvent(std::string_view event);
