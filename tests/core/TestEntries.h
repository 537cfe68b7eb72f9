#pragma once

#include "EntryList.h"
#include "TimeDigits.h"

#include <ostream>
#include <string_view>

// An entry made the way the program makes one: the seconds come from the digits.
inline Ttablazatelem makeEntry(std::string_view start, std::string_view finish,
                               std::string_view text = "", std::string_view text2 = "") {
    return entryFromTimeTexts(start, finish, text, text2);
}

// Readable failure output for the core's records.
inline void PrintTo(const TTimeDigits& digits, std::ostream* out) {
    *out << '"' << DigitsToText(digits) << '"';
}

inline void PrintTo(const Ttablazatelem& entry, std::ostream* out) {
    *out << '{' << DigitsToText(entry.StartTime) << " --> " << DigitsToText(entry.FinishTime)
         << " (" << entry.StartSec << ", " << entry.FinishSec << ") \"" << entry.Text.view()
         << "\" \"" << entry.Text2.view() << "\"}";
}
