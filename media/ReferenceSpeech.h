#pragma once

#include "core/CharsetDetector.h"

#include <cstdint>
#include <string>
#include <vector>

class MediaModule;

// What a subtitle file timed right for a video stands for when a list is synchronised to it: the
// speech under its entries (core/SpeechFrames.h). Read as Import reads it, or, where Import
// cannot, as Open subfile reads a file of the program's own. Raises UserError naming the file
// when it gives no entries either way.
std::vector<std::uint8_t> referenceSpeech(const MediaModule& module, const std::string& fileName,
                                          const CharsetFallback& fallback);
