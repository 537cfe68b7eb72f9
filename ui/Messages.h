#pragma once

#include <string_view>

// What the window's commands tell the user in a plain box or ask in a confirmation, besides the
// outcomes the core names (core/Messages.h). The words, misspellings included, are the ones users
// of the program know.
namespace messages {

inline constexpr std::string_view kOpenBeforeAppending = "Please open a subtitle";
inline constexpr std::string_view kOpenBeforeShifting = "Please open a subtitle before!";
inline constexpr std::string_view kChooseOneRow = "Plesae choose just 1 rows!";
inline constexpr std::string_view kConfirmRemoval = "Are you sure to delete this?";
inline constexpr std::string_view kConfirmOverwrite = "Would you like to overwrite it?";
inline constexpr std::string_view kPositionRefused = "Can not position to there!";
inline constexpr std::string_view kPositionCaption = "New Position";
inline constexpr std::string_view kPositionPrompt = "Please enter the new position:";
inline constexpr std::string_view kNoRecoveryCopies = "No recovery copies are kept.";
inline constexpr std::string_view kNoEntriesSelected = "Error: The selected rows hold no entries!";
inline constexpr std::string_view kNotAFrameRate = "Error: '%1' is not a frame rate!";
inline constexpr std::string_view kTwoEntriesNeeded =
    "Error: Synchronising two points needs two entries!";

// Finding and replacing text; %1 stands for the text searched, a reason or a count.
inline constexpr std::string_view kTextNotFound = "Not found: %1";
inline constexpr std::string_view kBadExpression = "The regular expression is not valid: %1";
inline constexpr std::string_view kEntriesChanged = "Entries changed: %1";

} // namespace messages
