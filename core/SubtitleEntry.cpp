/*
 * Turns two time texts and two lines of text into one entry.
 */
#include "core/SubtitleEntry.h"

SubtitleEntry entryFromTimeTexts(std::string_view start, std::string_view finish,
                                 std::string_view text, std::string_view text2) {
    SubtitleEntry entry;
    // A field that is no number raises here, before either line is stored.
    entry.setTimes(digitsFromText(start), digitsFromText(finish));
    entry.firstLine = text;
    entry.secondLine = text2;
    return entry;
}
