#pragma once

#include "EntryList.h"

#include <string_view>

// Moves every entry by the amount, later when `add` is true, earlier otherwise. All or nothing:
// every entry is checked first, and the first problem (an amount or time that is not a whole
// number or not a valid time of day, or a result outside 00:00:00:000..23:59:59:999) is raised
// before any entry changes.
void ApplyShift(TEntryList& list, std::string_view hour, std::string_view min, std::string_view sec,
                std::string_view msec, bool add);
