#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Decodes the well-formed UTF-8 sequence at `pos` and moves past it; nothing, and `pos` where it
// was, when the bytes there are malformed (overlong, a surrogate, past U+10FFFF, cut short).
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& pos);

// Appends a character as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);

// UTF-16 text, without its byte-order mark, as UTF-8; a unit that is no whole character reads as
// U+FFFD.
std::string utf8FromUtf16(std::string_view bytes, bool littleEndian);
