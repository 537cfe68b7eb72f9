/*
 * Converts between seconds, milliseconds, time text and the TimeDigits record, which keeps a time
 * as four short texts. A position in seconds is rounded and clamped first, then split into padded
 * fields; secondsFromDigits goes the other way. Text is cut at fixed columns instead: typed text
 * must hold a number in each field, while other text is stored unchecked, so reading such a record
 * back can still throw from parseInteger. No state is kept between calls.
 */
#include "core/TimeDigits.h"

#include "core/Errors.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

std::int32_t parseInteger(std::string_view text) {
    // Most texts are a few digits and nothing else, which cannot overflow.
    if (text.size() - 1 < 9) {
        // An empty text does not get here, as its size minus one wraps to a huge value. Nine
        // digits reach at most 999999999, which fits 32 bits.
        std::int32_t value = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            // A character below '0' wraps to a large unsigned value, so the one comparison rejects
            // both sides of the digit range.
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                break;
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
        // Anything else, such as " 5" or "-5", is read again from the start below.
        if (i == text.size())
            return value;
    }
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty, all blank or only a sign: there is no digit to convert.
    if (i == text.size())
        throw IntegerConversionError(text);
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
        if (digit > 9)
            throw IntegerConversionError(text);
        // Testing the limit after each digit keeps the 64-bit value from overflowing however long
        // the text is. "-2147483648" passes, "2147483648" throws.
        value = value * 10 + digit;
        if (value > limit)
            throw IntegerConversionError(text);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

namespace {

// Fills exactly `width` characters from the right, with leading zeros and no terminator: 7 in
// width 3 gives "007". Higher digits that do not fit are dropped.
void putDigits(char* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

// For example, 3723004 is 3723 whole seconds and 4 ms, giving 01, 02, 03 and 004.
TimeDigits digitsFromMilliseconds(std::int64_t milliseconds) {
    const auto whole = static_cast<unsigned>(milliseconds / 1000);
    char text[9];
    putDigits(text, whole / 3600, 2);
    putDigits(text + 2, whole % 3600 / 60, 2);
    putDigits(text + 4, whole % 60, 2);
    putDigits(text + 6, static_cast<unsigned>(milliseconds % 1000), 3);
    TimeDigits digits;
    digits.hours = std::string_view(text, 2);
    digits.minutes = std::string_view(text + 2, 2);
    digits.seconds = std::string_view(text + 4, 2);
    digits.milliseconds = std::string_view(text + 6, 3);
    return digits;
}

TimeDigits digitsFromSeconds(double seconds) {
    // nearbyint in the default rounding mode sends halves to the even neighbour.
    const double rounded = std::nearbyint(seconds * 1000.0);
    // Stays zero for negative and NaN input. The range is tested on the double, because converting
    // one too large for the integer is undefined.
    std::int64_t milliseconds = 0;
    if (rounded >= static_cast<double>(kLastMillisecond))
        milliseconds = kLastMillisecond;
    else if (rounded > 0) // also false for NaN
        milliseconds = static_cast<std::int64_t>(rounded);
    return digitsFromMilliseconds(milliseconds);
}

double secondsFromDigits(const TimeDigits& digits) {
    // Fields full of digits, as times nearly always are, need no conversion that can fail.
    unsigned hh, mm, ss, mss;
    if (digits.hours.fullOfDigits(hh) && digits.minutes.fullOfDigits(mm) &&
        digits.seconds.fullOfDigits(ss) && digits.milliseconds.fullOfDigits(mss))
        return static_cast<double>(hh * 3600 + mm * 60 + ss) + static_cast<double>(mss) / 1000.0;
    // Reached by short, blank-padded or signed fields. Values are not range-checked: 75 minutes
    // count as 4500 seconds.
    const std::int64_t h = parseInteger(digits.hours);
    const std::int64_t m = parseInteger(digits.minutes);
    const std::int64_t s = parseInteger(digits.seconds);
    const std::int64_t ms = parseInteger(digits.milliseconds);
    // Whole seconds exactly, the milliseconds added last, so equal texts give equal seconds.
    return static_cast<double>(h * 3600 + m * 60 + s) + static_cast<double>(ms) / 1000.0;
}

void appendTimeText(std::string& out, const TimeDigits& digits) {
    out += digits.hours.view();
    out += ':';
    out += digits.minutes.view();
    out += ':';
    out += digits.seconds.view();
    out += ':';
    out += digits.milliseconds.view();
}

char* putTimeText(char* out, const TimeDigits& digits) {
    const auto put = [&out](std::string_view field) {
        std::memcpy(out, field.data(), field.size());
        out += field.size();
    };
    put(digits.hours);
    *out++ = ':';
    put(digits.minutes);
    *out++ = ':';
    put(digits.seconds);
    *out++ = ':';
    put(digits.milliseconds);
    return out;
}

std::string timeText(const TimeDigits& digits) {
    std::string text;
    // Nine digits and three colons at most, so appending never has to grow the string.
    text.reserve(12);
    appendTimeText(text, digits);
    return text;
}

TimeDigits digitsFromTypedText(std::string_view utf8) {
    // Where each character starts; a malformed byte counts as a character of its own.
    std::vector<std::size_t> starts;
    // The position advances even on a malformed byte, so the loop ends.
    for (std::size_t pos = 0; pos < utf8.size();) {
        starts.push_back(pos);
        if (!nextUtf8Character(utf8, pos))
            ++pos;
    }
    // The end serves as one more start, so the last character has an end too and an empty text
    // still has an entry to index.
    starts.push_back(utf8.size());
    const auto field = [&](std::size_t column, std::size_t width) {
        const std::size_t characters = starts.size() - 1;
        const std::size_t from = std::min(column, characters);
        const std::size_t to = std::min(column + width, characters);
        return utf8.substr(starts[from], starts[to] - starts[from]);
    };
    // Columns 2, 5 and 8 are never looked at, so any separator passes. A field past the end is
    // empty and makes parseInteger throw.
    const std::string_view fields[] = {field(0, 2), field(3, 2), field(6, 2), field(9, 3)};
    // A field that converts is ASCII, so it fits the record, byte for character.
    for (const std::string_view text : fields)
        parseInteger(text);
    TimeDigits digits;
    digits.hours = fields[0];
    digits.minutes = fields[1];
    digits.seconds = fields[2];
    digits.milliseconds = fields[3];
    return digits;
}

TimeDigits digitsFromShortText(std::string_view text, std::size_t first) {
    TimeDigits digits;
    const auto field = [&](std::size_t offset, std::size_t length) {
        const std::size_t start = first - 1 + offset;
        // substr throws for a start beyond the end, hence the test; a length running over is just
        // cut. "00:01:0" read from 1 gives "00", "01", "0" and an empty field.
        return start < text.size() ? text.substr(start, length) : std::string_view();
    };
    digits.hours = field(0, 2);
    digits.minutes = field(3, 2);
    digits.seconds = field(6, 2);
    digits.milliseconds = field(9, 3);
    return digits;
}
