#pragma once

#include "core/CharsetDetector.h"

#include <string>

// A text file's bytes as UTF-8, found the way the program finds any file's character set: a
// byte-order mark (UTF-8, or UTF-16 decoded), else valid UTF-8, else CharsetDetector's answer
// with `fallback`. Bytes that are still no UTF-8 become U+FFFD.
std::string utf8TextOf(std::string bytes, const CharsetFallback& fallback);

// Whether bytes read from the start of a file look like text rather than a container: no NUL,
// unless a UTF-16 byte-order mark says why.
bool looksLikeText(std::string_view start);
