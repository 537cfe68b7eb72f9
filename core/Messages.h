#pragma once

#include <string_view>

// What the core and the tools say of how a command went, each text in one place, so that the
// window and the round-trip tool say the same. The words, misspellings included, are the ones
// users of the program know.
namespace messages {

inline constexpr std::string_view kStartNotBeforeFinish =
    "Error: The intervall not correct! The start time smaller then finish time!";
inline constexpr std::string_view kOverlap =
    "Error: The time intervall is not correct! The intervall is in other intervall!";
inline constexpr std::string_view kNotInCharset =
    "Error: The text can not be written in the file's character set!";
inline constexpr std::string_view kTimeOrder = "Error: The new time smaller than the old time!";
// The round-trip tool's --shot-changes, followed by the video's name.
inline constexpr std::string_view kShotChangesUnreadable =
    "Error: The shot changes could not be read from ";
inline constexpr std::string_view kLinesSkipped =
    "Some entries had more than two lines of text; only the first two were kept.";
inline constexpr std::string_view kRecoveryCopyDamaged =
    "Error: The recovery copy is damaged; only the entries before the damage were recovered.";

// Why many entries were not given new times; nothing changed then.
inline constexpr std::string_view kRetimeOutOfRange =
    "Error: The new times would fall outside 00:00:00:000 to 99:59:59:999! Nothing was changed.";
inline constexpr std::string_view kRetimeOverlap =
    "Error: The new times would overlap a neighbouring entry! Nothing was changed.";
inline constexpr std::string_view kRetimeNoTimeLeft =
    "Error: An entry would end before it starts! Nothing was changed.";
inline constexpr std::string_view kTwoPointsSameStart =
    "Error: The two entries start at the same time, so they give no line!";
inline constexpr std::string_view kTwoPointsReversed =
    "Error: The two new times must come in the order of the two entries' starts!";

// Synchronising a whole list to speech, when it finds nothing to go by; nothing changes then.
inline constexpr std::string_view kSyncNoEntries =
    "Error: The list has no entries to synchronise! Nothing was changed.";
inline constexpr std::string_view kSyncNoSpeech =
    "Error: No speech was found to synchronise to! Nothing was changed.";
inline constexpr std::string_view kSyncPoorAgreement =
    "Error: The entries and the speech agree too little anywhere to be trusted! Nothing was "
    "changed.";
// What was found, one line for each part: its number, first and last entry, the offset's sign
// and seconds, the ratio, and the share of the entries' time on speech against chance's.
inline constexpr std::string_view kSyncPartLine =
    "Part %d: entries %d to %d, offset %c%.3f s, ratio %s, speech under the entries %.0f%% "
    "(by chance %.0f%%)";
// The round-trip tool's --sync-to, followed by the file's name.
inline constexpr std::string_view kSyncUnreadable =
    "Error: Neither speech nor subtitles could be read from ";

// Export: what ASS can not time; %d stands for a count.
inline constexpr std::string_view kExportPastLastTime =
    "Entries not exported: %d, finishing at 10:00:00:000 or later, which Advanced SubStation can "
    "not time.";

// Import: the notice after it, %d standing for a count, and why a file could not be imported.
inline constexpr std::string_view kImportRead = "Entries read: %d.";
inline constexpr std::string_view kImportJoined =
    "Entries whose lines past the second were joined to the second: %d.";
inline constexpr std::string_view kImportCut =
    "Entries with a line too long to be read whole, cut short: %d.";
inline constexpr std::string_view kImportNotTaken = "Subtitles not taken: %d";
inline constexpr std::string_view kImportWithoutTime = "%d without a start or finish time";
inline constexpr std::string_view kImportEndsBeforeStart = "%d ending before they start";
inline constexpr std::string_view kImportOutOfRange = "%d outside 00:00:00:000 to 99:59:59:999";
inline constexpr std::string_view kImportUnreadable = "%d whose text could not be read";
inline constexpr std::string_view kImportDrawings = "%d that are drawings, not text";
// Of a video with several text tracks; %s stands for a track, "2 (eng)", or a list of them.
inline constexpr std::string_view kImportTrackTaken = "Subtitle track %s was imported.";
inline constexpr std::string_view kImportOtherTracks = "Other text subtitle tracks: %s.";
inline constexpr std::string_view kImportNoSuchTrack =
    "Error: The file has no text subtitle track %s.";
inline constexpr std::string_view kImportUnknownFormat =
    "Error: The file is no subtitle file or video that can be imported.";
inline constexpr std::string_view kImportNoTextSubtitles =
    "Error: The file has no text subtitles to import.";
// %s takes words, not a count; a printf-style function needs a C string for it, not a
// std::string_view.
inline constexpr std::string_view kImportPictureSubtitles =
    "Error: The file's subtitles are pictures (%s), which can not be imported as text.";
inline constexpr std::string_view kImportDamaged = "Error: The file is damaged: %s";

// The module that imports and analyses through FFmpeg and FFTW, when it cannot be used; the first
// %s stands for its file, the second for the folders looked in or for what the system said.
inline constexpr std::string_view kModuleNotFound =
    "Error: This needs the sound and video module %s, which is not installed: it is not in %s.";
inline constexpr std::string_view kModuleNotLoaded =
    "Error: The sound and video module %s could not be loaded: %s";
inline constexpr std::string_view kModuleOtherBuild =
    "Error: The sound and video module %s belongs to another build of Vantrel.";

} // namespace messages
