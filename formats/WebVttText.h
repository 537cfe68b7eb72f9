#pragma once

#include <string>
#include <string_view>

// A WebVTT file as FFmpeg's reader takes it whole: without its STYLE, REGION and NOTE blocks (a
// STYLE or REGION block makes FFmpeg 5.1 read no cue at all), and with HTML's character
// references decoded, which FFmpeg's decoder leaves as they stand but for &amp; &lt; &gt; and a
// few more; those, and any reference to `&`, `<` or `>`, stay escaped for it. A backslash is
// followed by a word joiner, which FFmpeg's decoder would otherwise pass on as the start of an ASS
// escape.
std::string readableWebVtt(std::string_view text);

// Whether the text starts as a WebVTT file does.
bool looksLikeWebVtt(std::string_view text);
