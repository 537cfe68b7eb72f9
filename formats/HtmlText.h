#pragma once

#include <string>
#include <string_view>

// The text with HTML's character references decoded to UTF-8, as a browser decodes them in text:
// every named reference of HTML (with its semicolon, and the old ones without), and numeric ones
// in decimal or hexadecimal, 128 to 159 read as Windows-1252 as HTML reads them. A reference that
// names nothing stays as it stands.
std::string decodedHtmlEntities(std::string_view text);

// The same, leaving alone the references whose character would be markup to a reader of the text
// that follows: `&`, `<` and `>` stay as written, so that text decoded so can still be read as
// HTML, and a reference to a line end stays as it stands, which would end a line of the file. A
// reference that decodes to `&`, `<` or `>` is written as &amp;, &lt; or &gt;.
std::string decodedHtmlEntitiesKeepingMarkup(std::string_view text);

// The text without what looks like an HTML tag: `<`, an optional `/`, a letter, and anything but
// `<` and `>` up to the next `>` on the line. A `<` that starts no tag ("<3", "a < b") stays.
std::string withoutHtmlTags(std::string_view text);
