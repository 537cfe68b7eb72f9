#pragma once

#include "core/SubtitleEntry.h"
#include "core/TimeDigits.h"

// The benchmarks' usual entry: the i-th of a list whose entries begin `spacing` seconds apart and
// last `length` seconds, with a second line on every third.
inline SubtitleEntry ordinaryEntry(int i, double spacing, double length) {
    SubtitleEntry e;
    e.setTimes(digitsFromSeconds(spacing * i), digitsFromSeconds(spacing * i + length));
    e.firstLine = "A first line of subtitle text";
    if (i % 3 == 0)
        e.secondLine = "and a second one";
    return e;
}
