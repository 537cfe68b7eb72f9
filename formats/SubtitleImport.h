#pragma once

#include "core/CharsetDetector.h"
#include "formats/ImportedSubtitles.h"

#include <string>

// Reads a subtitle file (SubRip with any numbering, WebVTT, SubStation, MicroDVD, SubViewer,
// SAMI, MPL2, TMPlayer, ...) or the first text subtitle track of a video (Matroska, MP4, ...)
// through FFmpeg. A text file's character set is found as for "Open subfile", with `fallback`.
// Formatting tags are removed, and lines past the second are joined to the second with a
// blank. Only a regular file is read. Raises IoError for the file, ImportError for a file with
// nothing to import (no text subtitles, pictures only, damaged, no known format).
ImportedSubtitles importSubtitles(const std::string& fileName,
                                  const CharsetFallback& fallback = {});

// The same over bytes already read, `fileName` naming them for FFmpeg's guess of the format.
ImportedSubtitles importSubtitleBytes(std::string bytes, const std::string& fileName,
                                      const CharsetFallback& fallback = {});
