/*
 * Holds words the user sees as views of string literals, fixed when the program is built, with
 * nothing to set up before use. Being inline, they have one definition shared by the source files
 * that include them. The literals end in a zero byte, so data() also serves as a C string.
 * Placeholders come in three forms, %d and %s in the import texts and %1 in the timing check, and
 * the code that fills in a text has to use the form it carries.
 */
#pragma once

#include <string_view>

// What the commands tell the user in a plain message box or ask in a confirmation, each text in
// one place, so the window and the round-trip tool say the same. The words, misspellings
// included, are the ones users of the program know.
namespace messages {

inline constexpr std::string_view kStartNotBeforeFinish =
    "Error: The intervall not correct! The start time smaller then finish time!";
inline constexpr std::string_view kOverlap =
    "Error: The time intervall is not correct! The intervall is in other intervall!";
inline constexpr std::string_view kNotInCharset =
    "Error: The text can not be written in the file's character set!";
inline constexpr std::string_view kTimeOrder = "Error: The new time smaller than the old time!";
// Says that the lines past the second were dropped, while kImportJoined says they were joined to
// the second, so the two are not interchangeable.
inline constexpr std::string_view kLinesSkipped =
    "Some entries had more than two lines of text; only the first two were kept.";
inline constexpr std::string_view kOpenBeforeAppending = "Please open a subtitle";
inline constexpr std::string_view kOpenBeforeShifting = "Please open a subtitle before!";
inline constexpr std::string_view kChooseOneRow = "Plesae choose just 1 rows!";
inline constexpr std::string_view kConfirmRemoval = "Are you sure to delete this?";
inline constexpr std::string_view kConfirmOverwrite = "Would you like to overwrite it?";
inline constexpr std::string_view kPositionRefused = "Can not position to there!";
inline constexpr std::string_view kPositionCaption = "New Position";
inline constexpr std::string_view kPositionPrompt = "Please enter the new position:";

// Import: the notice after it, %d standing for a count, and why a file could not be imported.
inline constexpr std::string_view kImportRead = "Entries read: %d.";
// Counts entries, not lines: one entry of four lines adds 1, although two of its lines were joined
// to the second.
inline constexpr std::string_view kImportJoined =
    "Entries whose lines past the second were joined to the second: %d.";
// Ends without a full stop, as do the three reasons after it, which begin with their own counts: 3
// gives "Subtitles not taken: 3", and 2 gives "2 without a start or finish time".
inline constexpr std::string_view kImportNotTaken = "Subtitles not taken: %d";
inline constexpr std::string_view kImportWithoutTime = "%d without a start or finish time";
// The limits are spelt out here and follow no constant, so a change of the time range has to be
// made in this text too.
inline constexpr std::string_view kImportOutOfRange = "%d outside 00:00:00:000 to 99:59:59:999";
inline constexpr std::string_view kImportUnreadable = "%d whose text could not be read";
inline constexpr std::string_view kImportUnknownFormat =
    "Error: The file is no subtitle file or video that can be imported.";
inline constexpr std::string_view kImportNoTextSubtitles =
    "Error: The file has no text subtitles to import.";
// %s takes words, not a count; a printf-style function needs a C string for it, not a
// std::string_view.
inline constexpr std::string_view kImportPictureSubtitles =
    "Error: The file's subtitles are pictures (%s), which can not be imported as text.";
inline constexpr std::string_view kImportDamaged = "Error: The file is damaged: %s";

// The timeline window, its menu and its controls.
inline constexpr std::string_view kViewMenu = "View";
inline constexpr std::string_view kTimeline = "Timeline";
inline constexpr std::string_view kNoAudio = "No audio in this file";
inline constexpr std::string_view kReadingSound = "Reading the sound";
inline constexpr std::string_view kFindingSceneCuts = "Finding scene cuts";
inline constexpr std::string_view kNoSceneCuts = "No scene cuts could be read from this file";
inline constexpr std::string_view kKeepCentred = "Keep the position centred";
inline constexpr std::string_view kSpectrogram = "Spectrogram";
inline constexpr std::string_view kFindSceneCuts = "Find scene cuts";
inline constexpr std::string_view kStartToPreviousShot = "Start to previous shot";
inline constexpr std::string_view kStartToNextShot = "Start to next shot";
inline constexpr std::string_view kFinishBeforeNextShot = "Finish before next shot";

// Taking changes back and making them again, and correcting a row in one step.
inline constexpr std::string_view kUndo = "Undo";
inline constexpr std::string_view kRedo = "Redo";
inline constexpr std::string_view kRetimeStep = "Retime";
inline constexpr std::string_view kReplaceSelectedRow = "Replace selected row";
// The ellipsis is one character but three bytes in UTF-8, so size() gives 18 for the 16 characters
// shown.
inline constexpr std::string_view kRecoverEntries = "Recover entries…";
inline constexpr std::string_view kRecoverTitle = "Recover entries";
// The same words as kRecoverTitle, kept apart so that either can change alone.
inline constexpr std::string_view kRecoverStep = "Recover entries";
inline constexpr std::string_view kNoRecoveryCopies = "No recovery copies are kept.";
inline constexpr std::string_view kRecoverWhen = "Written";
inline constexpr std::string_view kRecoverEntryCount = "Entries";
inline constexpr std::string_view kRecoverFirstText = "First text";
inline constexpr std::string_view kRecoverSource = "From";
inline constexpr std::string_view kRecoverTypedHere = "typed here";
// Repeats the label in kReplaceSelectedRow and names the menu and the key, so a change to any of
// these has to be made here as well.
inline constexpr std::string_view kReplaceRowHint =
    "Edit → Replace selected row (Ctrl+R) puts the entry in place of the selected row.";

// Playback speed, playing around a boundary and chained entries: menu items with their keys.
inline constexpr std::string_view kSlower = "Slower";
inline constexpr std::string_view kFaster = "Faster";
inline constexpr std::string_view kNormalSpeed = "Normal speed";
inline constexpr std::string_view kPlayEntry = "Play the entry";
inline constexpr std::string_view kPlayBeforeStart = "Play the second before the start";
inline constexpr std::string_view kPlayAfterFinish = "Play the second after the finish";
inline constexpr std::string_view kFinishAndStartNext = "Finish and start next";

// The timing check window; %1 stands for a figure.
inline constexpr std::string_view kTimingCheck = "Timing check";
inline constexpr std::string_view kMaxCharactersPerSecond = "Characters a second, at most";
inline constexpr std::string_view kMinDuration = "Shortest time shown, seconds";
inline constexpr std::string_view kMaxDuration = "Longest time shown, seconds";
// Asked for in frames, while kSmallGap reports seconds, so a figure has to be converted between
// the two: at 25 frames a second, 2 frames are 0.08 s.
inline constexpr std::string_view kMinGap = "Gap to the next entry, frames";
inline constexpr std::string_view kMaxLineLength = "Characters a line, at most";
inline constexpr std::string_view kEntryColumn = "Entry";
inline constexpr std::string_view kStartColumn = "Start Time";
inline constexpr std::string_view kReasonsColumn = "Reasons";
inline constexpr std::string_view kTextColumn = "Text";
inline constexpr std::string_view kTooFast = "%1 characters a second";
// The unit is part of the text, so the figure goes in bare: 0.5 gives "shown only 0.5 s".
inline constexpr std::string_view kTooShort = "shown only %1 s";
inline constexpr std::string_view kTooLong = "shown %1 s";
inline constexpr std::string_view kSmallGap = "%1 s to the next entry";
inline constexpr std::string_view kLongLine = "a line of %1 characters";
inline constexpr std::string_view kAllWithinLimits = "Every entry keeps the limits.";
// The count stands after a colon, so the same words fit 1 entry and 20.
inline constexpr std::string_view kEntriesOverLimits = "Entries that break a limit: %1";

} // namespace messages
