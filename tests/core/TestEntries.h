#pragma once

#include "core/EntryList.h"
#include "core/TimeDigits.h"

#include <ostream>
#include <string_view>

// An entry made the way the program makes one: the seconds come from the digits.
inline SubtitleEntry makeEntry(std::string_view start, std::string_view finish,
                               std::string_view text = "", std::string_view text2 = "") {
    return entryFromTimeTexts(start, finish, text, text2);
}

// Readable failure output for the core's records.
inline void PrintTo(const TimeDigits& digits, std::ostream* out) {
    *out << '"' << timeText(digits) << '"';
}

inline void PrintTo(const SubtitleEntry& entry, std::ostream* out) {
    *out << '{' << timeText(entry.startDigits) << " --> " << timeText(entry.finishDigits) << " ("
         << entry.startSeconds << ", " << entry.finishSeconds << ") \"" << entry.firstLine.view()
         << "\" \"" << entry.secondLine.view() << "\"}";
}
