#pragma once

#include "core/EntryList.h"
#include "core/TextCharset.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How far every entry moves: the four amount texts exactly as the user typed them (neither
// trimmed, converted nor tested), and the direction.
struct ShiftAmount {
    std::string hours;
    std::string minutes;
    std::string seconds;
    std::string milliseconds;
    bool later = false;

    friend bool operator==(const ShiftAmount&, const ShiftAmount&) = default;
};

// Moves every entry by the amount. All or nothing: every entry is checked first, and the first
// problem (an amount or time that is not a whole number or not a valid time of day, the amount
// cut to the fields' widths not a whole number, or a result outside 00:00:00:000..23:59:59:999)
// is raised before any entry changes. Text quoted from an entry reads in `charset`, the list's.
//
// A shift writes every time in its normal form. `unusual`, if given, receives the index and the
// former times of each entry whose digits were in another form (a short field, a blank, a sign):
// shifting back by the same amount and giving these back restores the list exactly.
void shiftAllEntries(EntryList& list, const ShiftAmount& amount,
                     const TextCharset& charset = TextCharset::utf8(),
                     std::vector<std::pair<int, EntryTimes>>* unusual = nullptr);

// The amount in milliseconds, negative for earlier, checked as shiftAllEntries() checks it with a
// list that has entries: the same texts give the same amount or raise the same error.
std::int64_t shiftAmountMilliseconds(const ShiftAmount& amount);
