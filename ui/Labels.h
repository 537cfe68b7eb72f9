/*
 * Holds the wording the user sees as compile-time constants. A dialog passes a constant through
 * text() to get a QString and then fills its numbered markers with arg(), as FrameRateDialog::ask
 * does with the two scope captions. A marker left unfilled would be shown as it stands, so
 * changing the markers of a text means changing the calls that fill it. Several menu captions end
 * in an ellipsis, while the matching step name, which can also serve as a title, has none.
 */
#pragma once

#include <string_view>

// The captions, titles and column names of the windows, each in one place.
namespace labels {

// The timeline window, its menu and its controls.
inline constexpr std::string_view kViewMenu = "View";
inline constexpr std::string_view kTimeline = "Timeline";
inline constexpr std::string_view kNoAudio = "No audio in this file";
inline constexpr std::string_view kReadingSound = "Reading the sound";
inline constexpr std::string_view kFindingSceneCuts = "Finding scene cuts";
inline constexpr std::string_view kNoSceneCuts = "No scene cuts could be read from this file";
// %1 takes the count: 12 gives "Scene cuts found: 12".
inline constexpr std::string_view kSceneCutsFound = "Scene cuts found: %1";
inline constexpr std::string_view kKeepCentred = "Keep the position centred";
// The constant and the caption use different words, so a search for the word on screen leads here
// and not to the places that use it.
inline constexpr std::string_view kSonogram = "Spectrogram";
inline constexpr std::string_view kFindSceneCuts = "Find scene cuts";
inline constexpr std::string_view kStartToPreviousShot = "Start to previous shot";
inline constexpr std::string_view kStartToNextShot = "Start to next shot";
inline constexpr std::string_view kFinishBeforeNextShot = "Finish before next shot";
inline constexpr std::string_view kStartToSpeechBefore = "Start to speech before";
inline constexpr std::string_view kStartToSpeechAfter = "Start to speech after";
inline constexpr std::string_view kFinishToSpeechEnd = "Finish to end of speech";

// Import and Export: the dialogs' titles, and the choice of a video's subtitle track.
inline constexpr std::string_view kImportTitle = "Import";
inline constexpr std::string_view kExportTitle = "Export";
inline constexpr std::string_view kChooseTrack = "Subtitle track to import:";
// The leading space and dash are part of the text, so it can be put straight after another text
// without a separator.
inline constexpr std::string_view kDefaultTrack = " - default";

// Taking changes back and making them again, correcting a row in one step, recovery copies.
inline constexpr std::string_view kUndo = "Undo";
inline constexpr std::string_view kRedo = "Redo";
// MainWindow::connectTimeline passes this to runStep when the timeline asks for new times for an
// entry.
inline constexpr std::string_view kRetimeStep = "Retime";
// kReplaceRowHint quotes this caption word for word, so the two have to change together.
inline constexpr std::string_view kReplaceSelectedRow = "Replace selected row";
// The ellipsis is one character outside ASCII, three bytes in UTF-8, so size() is not the number
// of characters shown.
inline constexpr std::string_view kRecoverEntries = "Recover entries…";
// The title and the step below read the same but are separate constants, so either can be reworded
// without the other.
inline constexpr std::string_view kRecoverTitle = "Recover entries";
inline constexpr std::string_view kRecoverStep = "Recover entries";
inline constexpr std::string_view kRecoverWhen = "Written";
inline constexpr std::string_view kRecoverEntryCount = "Entries";
inline constexpr std::string_view kRecoverFirstText = "First text";
inline constexpr std::string_view kRecoverSource = "From";
inline constexpr std::string_view kRecoverTypedHere = "typed here";
// Spells out the menu path, so it has to follow a renaming of the File menu or of kRecoverEntries.
// MainWindow shows it in the notice line when an earlier run left recovery copies.
inline constexpr std::string_view kRecoveryOffer =
    "Entries of an earlier run can be recovered: File → Recover entries…";
// Menu, caption and key are plain text here. Nothing ties them to the command itself, so a change
// to one of the three has to be repeated in this line.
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
// LimitBoxes uses the five limit captions both as labels and as accessible names. They carry the
// unit because the boxes are given no suffix that would show it.
inline constexpr std::string_view kMaxCharactersPerSecond = "Characters a second, at most";
inline constexpr std::string_view kMinDuration = "Shortest time shown, seconds";
inline constexpr std::string_view kMaxDuration = "Longest time shown, seconds";
// This limit is in frames while kSmallGap reports seconds, so the two figures differ for the same
// gap: 2 frames at 25 frames a second are 0.08 s.
inline constexpr std::string_view kMinGap = "Gap to the next entry, frames";
inline constexpr std::string_view kMaxLineLength = "Characters a line, at most";
inline constexpr std::string_view kEntryColumn = "Entry";
// MainWindow::initialiseState writes the same words into the main table as literals of its own, so
// rewording this constant leaves that heading as it is.
inline constexpr std::string_view kStartColumn = "Start Time";
inline constexpr std::string_view kReasonsColumn = "Reasons";
inline constexpr std::string_view kTextColumn = "Text";
// The reasons are fragments in lower case without a full stop: 23.5 gives "23.5 characters a
// second".
inline constexpr std::string_view kTooFast = "%1 characters a second";
// Only the word "only" tells this from kTooLong, which otherwise reads the same around its figure.
inline constexpr std::string_view kTooShort = "shown only %1 s";
inline constexpr std::string_view kTooLong = "shown %1 s";
inline constexpr std::string_view kSmallGap = "%1 s to the next entry";
inline constexpr std::string_view kLongLine = "a line of %1 characters";
inline constexpr std::string_view kAllWithinLimits = "Every entry keeps the limits.";
inline constexpr std::string_view kEntriesOverLimits = "Entries that break a limit: %1";

// Fixing the timing, frame rates, two-point synchronising and shifting some rows: menu items,
// the names of their undo steps, and their dialogs. %1 stands for a figure.
inline constexpr std::string_view kFixTiming = "Fix timing…";
inline constexpr std::string_view kFixTimingStep = "Fix timing";
inline constexpr std::string_view kChangeFrameRate = "Change frame rate…";
// Also the first part of the dialog's title, where FrameRateDialog adds the program's name after
// it.
inline constexpr std::string_view kChangeFrameRateStep = "Change frame rate";
inline constexpr std::string_view kSynchroniseTwoPoints = "Synchronise two points…";
inline constexpr std::string_view kSynchroniseTwoPointsStep = "Synchronise two points";
inline constexpr std::string_view kShiftSelectedRows = "Shift selected rows…";
inline constexpr std::string_view kShiftSelectedRowsStep = "Shift selected rows";
// FrameRateDialog::ask fills in the count at each showing, so 120 entries give "All entries
// (120)". kSearchAllEntries is the wording without a figure.
inline constexpr std::string_view kAllEntries = "All entries (%1)";
inline constexpr std::string_view kSelectedRows = "Selected rows (%1)";
inline constexpr std::string_view kApply = "Apply";
inline constexpr std::string_view kOk = "Ok";
inline constexpr std::string_view kCancel = "Cancel";
inline constexpr std::string_view kLimits = "Limits, kept with the timing check";
inline constexpr std::string_view kRules = "Rules";
// The units differ among the rules: lead-in, lead-out, speech and chaining are in milliseconds,
// shot changes in frames, and the durations among the limits in seconds. The caption is what tells
// the user the unit, so it has to agree with how the value is used.
inline constexpr std::string_view kLeadIn = "Lead-in before each start, ms";
inline constexpr std::string_view kLeadOut = "Lead-out after each finish, ms";
inline constexpr std::string_view kShotChanges = "Onto shot changes within, frames";
inline constexpr std::string_view kShotChangesKnown = "%1 shot changes known";
inline constexpr std::string_view kSpeechEdges = "Onto the start and end of speech within, ms";
inline constexpr std::string_view kSpeechKnown = "%1 stretches of speech known";
inline constexpr std::string_view kKeepMinGap = "Keep the gap to the next entry";
inline constexpr std::string_view kLengthen = "Lengthen entries too short or too fast to read";
inline constexpr std::string_view kShorten = "Shorten entries shown too long";
inline constexpr std::string_view kChain = "Close gaps shorter than, ms";
inline constexpr std::string_view kEntriesChanged = "%1 entries";
inline constexpr std::string_view kNewStartColumn = "New start";
inline constexpr std::string_view kNewFinishColumn = "New finish";
inline constexpr std::string_view kFinishColumn = "Finish Time";
inline constexpr std::string_view kWhyColumn = "Why";
inline constexpr std::string_view kEntriesToChange = "Entries to change: %1";
inline constexpr std::string_view kNothingToChange = "Nothing to change.";
inline constexpr std::string_view kWhySpeechStart = "start onto speech";
inline constexpr std::string_view kWhySpeechFinish = "finish onto the end of speech";
inline constexpr std::string_view kWhyLeadIn = "lead-in";
inline constexpr std::string_view kWhyLeadOut = "lead-out";
// The wording keeps the two edges apart: a start goes onto the shot change, a finish goes before
// it.
inline constexpr std::string_view kWhyShotStart = "start onto a shot change";
inline constexpr std::string_view kWhyShotFinish = "finish before a shot change";
inline constexpr std::string_view kWhyTooShort = "too short";
inline constexpr std::string_view kWhyTooFast = "too fast to read";
inline constexpr std::string_view kWhyTooLong = "too long";
inline constexpr std::string_view kWhyChained = "gap closed";
inline constexpr std::string_view kWhyMinGap = "gap widened";
// FrameRateDialog uses this as the row's label and as the box's accessible name, so it has to make
// sense when read out alone.
inline constexpr std::string_view kFromRate = "From frames a second";
inline constexpr std::string_view kToRate = "To frames a second";
inline constexpr std::string_view kFirstPoint = "First entry";
inline constexpr std::string_view kSecondPoint = "Second entry";
inline constexpr std::string_view kStartsNow = "starts now at %1, should start at";

// Synchronising a whole list to speech: the menu item, its undo step and its dialog; %1, %2 and
// %3 stand for figures.
inline constexpr std::string_view kSynchronise = "Synchronise…";
inline constexpr std::string_view kSynchroniseStep = "Synchronise";
inline constexpr std::string_view kSyncToVideo = "The video's speech";
inline constexpr std::string_view kSyncToReference = "A subtitle file timed right for the video:";
inline constexpr std::string_view kChooseFile = "Choose…";
inline constexpr std::string_view kSyncNoVideo = "No video is open: choose a subtitle file.";
inline constexpr std::string_view kSyncChooseReference = "Choose the subtitle file.";
// Parts come first and entries second: 3 and 250 give "Found 3 parts; Apply moves 250 entries."
// The text names the button captioned by kApply, so the two have to agree.
inline constexpr std::string_view kSyncFound = "Found %1 parts; Apply moves %2 entries.";
inline constexpr std::string_view kSyncPartColumn = "Part";
inline constexpr std::string_view kSyncEntriesColumn = "Entries";
inline constexpr std::string_view kSyncOffsetColumn = "Offset";
inline constexpr std::string_view kSyncEntryRange = "%1 to %2";
inline constexpr std::string_view kSyncOffset = "%1 s";
inline constexpr std::string_view kSyncRatio = "Frame-rate ratio: %1";
// arg() replaces the lowest marker left, so chained calls have to give the ratio first, then the
// rate changed from, then the rate changed to.
inline constexpr std::string_view kSyncRatioRates = "Frame-rate ratio: %1 (from %2 to %3)";
// The percent sign after each marker is ordinary text, since arg() looks for one followed by a
// digit. With 92, 40 and 35 it reads "Speech under the entries: 92% (before: 40%, by chance:
// 35%)".
inline constexpr std::string_view kSyncAgreement =
    "Speech under the entries: %1% (before: %2%, by chance: %3%)";

// Finding and replacing text.
inline constexpr std::string_view kFind = "Find…";
inline constexpr std::string_view kFindNext = "Find next";
inline constexpr std::string_view kReplace = "Replace…";
// By desktop custom an ellipsis marks a command that asks for more before it acts; kFind and
// kReplace carry one, kFindNext and this do not.
inline constexpr std::string_view kReplaceFound = "Replace";
inline constexpr std::string_view kReplaceAll = "Replace all";
inline constexpr std::string_view kReplaceTextStep = "Replace text";
inline constexpr std::string_view kFindTitle = "Find";
inline constexpr std::string_view kReplaceTitle = "Replace";
inline constexpr std::string_view kFindWhat = "Find:";
inline constexpr std::string_view kReplaceWith = "Replace with:";
inline constexpr std::string_view kMatchCase = "Match case";
inline constexpr std::string_view kWholeWords = "Whole words";
inline constexpr std::string_view kRegularExpression = "Regular expression";
inline constexpr std::string_view kSearchAllEntries = "All entries";
inline constexpr std::string_view kSearchSelectedRows = "Selected rows";
inline constexpr std::string_view kMoveVideo = "Move the video to the entry found";
inline constexpr std::string_view kClose = "Close";

// The spelling check: the text fields' menu, the Spelling window; %1 stands for a figure or a
// package.
inline constexpr std::string_view kSpelling = "Spelling";
inline constexpr std::string_view kAddToDictionary = "Add to dictionary";
inline constexpr std::string_view kNoSuggestions = "(no suggestions)";
inline constexpr std::string_view kReplaceEverywhere = "Replace everywhere";
inline constexpr std::string_view kLanguage = "Language:";
inline constexpr std::string_view kWordColumn = "Word";
inline constexpr std::string_view kSuggestionsColumn = "Suggestions";
inline constexpr std::string_view kCheckingSpelling = "Checking the spelling…";
inline constexpr std::string_view kAllWordsKnown = "Every word is known.";
inline constexpr std::string_view kEntriesWithUnknownWords = "Entries with unknown words: %1";
// %1 stands here twice and one arg() call replaces both, so the package is given once. A second
// call would find no marker and only log a warning.
inline constexpr std::string_view kNoDictionary =
    "No spelling dictionary is installed. Install the package %1 (sudo apt install %1).";
// The compiler joins the two literals; the space after "apt" at the end of the first keeps the
// command from running together.
inline constexpr std::string_view kNoDictionaryForLanguage =
    "No spelling dictionary for your language is installed. Install the package %1 (sudo apt "
    "install %1), or choose a language above.";

} // namespace labels
