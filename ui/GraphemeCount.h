#pragma once

#include <cstddef>
#include <string_view>

// The grapheme clusters of UTF-8 text, by Qt's reading of Unicode's rules: the characters a
// reader sees, a letter with its combining marks or an emoji sequence counting one.
std::size_t countGraphemeClusters(std::string_view utf8);
