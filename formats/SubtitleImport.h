#pragma once

#include "core/CharsetDetector.h"
#include "core/SubtitleEntry.h"
#include "core/storage/TextArena.h"
#include "formats/ImportReport.h"

#include <memory>
#include <string>
#include <vector>

// The cues of a file as entries in UTF-8, ordered by start. The entries borrow their texts from
// `texts`, so they go together.
struct ImportedSubtitles {
    std::unique_ptr<TextArena> texts = std::make_unique<TextArena>();
    std::vector<SubtitleEntry> entries;
    ImportReport report;
};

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
