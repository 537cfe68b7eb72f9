#pragma once

#include "core/EntryList.h"
#include "core/SafeSave.h"
#include "core/TextCharset.h"

#include <string>
#include <string_view>

// The standard formats that players, editors and streaming sites read, all in UTF-8.
enum class ExportFormat {
    SubRip,             // .srt: numbered from 1, HH:MM:SS,mmm, CR LF
    WebVtt,             // .vtt: WEBVTT header, HH:MM:SS.mmm, LF, & < > escaped
    AdvancedSubStation, // .ass: one default style, H:MM:SS.cc, \N between the lines, { } \ escaped
};

// The line without the blanks (spaces, tabs) at its ends, which players drop; empty for a line
// that would show nothing, which players read as the end of the cue, or drop.
std::string_view trimmed(std::string_view line);

// ".srt", ".vtt", ".ass".
std::string_view extensionOf(ExportFormat format);

// Where an export goes and in what format: a name whose extension names a format is written in
// that format; any other name in `chosen`, and a name without an extension gets `chosen`'s.
struct ExportTarget {
    std::string fileName;
    ExportFormat format;
};
ExportTarget exportTarget(std::string fileName, ExportFormat chosen);

// What an export left out that shows text.
struct ExportReport {
    // Entries finishing at 10:00:00 or later, which ASS cannot time.
    int pastLastTime = 0;

    // What the user is told of it; empty when nothing was left out.
    std::string notice() const;
};

// The list's texts in `charset`, converted to UTF-8, written in `format` through saveFile(), so
// a failed export leaves the old file as it was. Blanks at a line's ends, which players drop,
// are left out, and so is a blank line, which would end a SubRip cue, and an entry that shows no
// text at all: players drop an empty cue, or read the next cue's number as its text. ASS draws
// every character as typed, braces and backslashes included, and leaves out what finishes at
// 10:00:00 or later, as its times have one digit for the hours. Raises IoError.
ExportReport exportSubtitleFile(const EntryList& list, const TextCharset& charset,
                                const std::string& fileName, ExportFormat format,
                                TempFiles tempFiles = TempFiles::UnnamedWhereAvailable);

// The bytes exportSubtitleFile() writes.
std::string exportedText(const EntryList& list, const TextCharset& charset, ExportFormat format,
                         ExportReport* report = nullptr);
