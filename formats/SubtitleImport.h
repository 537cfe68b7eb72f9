#pragma once

#include "core/CharsetDetector.h"
#include "formats/ImportedSubtitles.h"
#include "formats/SubtitleTrack.h"

#include <string>
#include <vector>

// Reads a subtitle file (SubRip with any numbering, WebVTT, SubStation, MicroDVD, SubViewer,
// SAMI, MPL2, TMPlayer, ...) or a text subtitle track of a video (Matroska, MP4, ...) through
// FFmpeg: the track numbered `track` (see subtitleTracks), or for 0 the one the video marks as
// its default, else its first. A text file's character set is found as for "Open subfile", with
// `fallback`. Formatting tags are removed, and lines past the second are joined to the second with
// a blank. A cue without a finish lasts as long as its text takes to read. Only a regular file is
// read. Raises IoError for the file, ImportError for a file with nothing to import (no text
// subtitles, pictures only, damaged, no known format, no such track).
ImportedSubtitles importSubtitles(const std::string& fileName, const CharsetFallback& fallback = {},
                                  int track = 0);

// The same over bytes already read, `fileName` naming them for FFmpeg's guess of the format.
ImportedSubtitles importSubtitleBytes(std::string bytes, const std::string& fileName,
                                      const CharsetFallback& fallback = {});

// The text subtitle tracks of a video; none for a subtitle file. Raises IoError, and ImportError
// for a file that is neither.
std::vector<SubtitleTrack> subtitleTracks(const std::string& fileName);
