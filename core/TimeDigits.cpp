#include "TimeDigits.h"

#include "Errors.h"

#include <cmath>
#include <cstring>

std::int32_t TextToInteger(std::string_view text) {
    // Most texts are a few digits and nothing else, which cannot overflow.
    if (text.size() - 1 < 9) {
        std::int32_t value = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                break;
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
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
    if (i == text.size())
        throw IntegerConversionError(text);
    // The magnitude of INT32_MIN is one more than INT32_MAX.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
        if (digit > 9)
            throw IntegerConversionError(text);
        value = value * 10 + digit;
        if (value > limit)
            throw IntegerConversionError(text);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

namespace {

constexpr std::int64_t kLargestMilliseconds = 100LL * 3600 * 1000 - 1;

void putDigits(char* out, unsigned value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

TTimeDigits MillisecondsToDigits(std::int64_t milliseconds) {
    const auto whole = static_cast<unsigned>(milliseconds / 1000);
    char text[9];
    putDigits(text, whole / 3600, 2);
    putDigits(text + 2, whole % 3600 / 60, 2);
    putDigits(text + 4, whole % 60, 2);
    putDigits(text + 6, static_cast<unsigned>(milliseconds % 1000), 3);
    TTimeDigits digits;
    digits.Hour = std::string_view(text, 2);
    digits.Min = std::string_view(text + 2, 2);
    digits.Sec = std::string_view(text + 4, 2);
    digits.MSec = std::string_view(text + 6, 3);
    return digits;
}

TTimeDigits SecondsToDigits(double seconds) {
    // nearbyint in the default rounding mode sends halves to the even neighbour.
    const double rounded = std::nearbyint(seconds * 1000.0);
    std::int64_t milliseconds = 0;
    if (rounded >= static_cast<double>(kLargestMilliseconds))
        milliseconds = kLargestMilliseconds;
    else if (rounded > 0) // also false for NaN
        milliseconds = static_cast<std::int64_t>(rounded);
    return MillisecondsToDigits(milliseconds);
}

double DigitsToSeconds(const TTimeDigits& digits) {
    // Fields full of digits, as times nearly always are, need no conversion that can fail.
    unsigned hh, mm, ss, mss;
    if (digits.Hour.fullOfDigits(hh) && digits.Min.fullOfDigits(mm) &&
        digits.Sec.fullOfDigits(ss) && digits.MSec.fullOfDigits(mss))
        return static_cast<double>(hh * 3600 + mm * 60 + ss) + static_cast<double>(mss) / 1000.0;
    const std::int64_t h = TextToInteger(digits.Hour);
    const std::int64_t m = TextToInteger(digits.Min);
    const std::int64_t s = TextToInteger(digits.Sec);
    const std::int64_t ms = TextToInteger(digits.MSec);
    // Whole seconds exactly, the milliseconds added last, so equal texts give equal seconds.
    return static_cast<double>(h * 3600 + m * 60 + s) + static_cast<double>(ms) / 1000.0;
}

void AppendDigitsText(std::string& out, const TTimeDigits& digits) {
    out += digits.Hour.view();
    out += ':';
    out += digits.Min.view();
    out += ':';
    out += digits.Sec.view();
    out += ':';
    out += digits.MSec.view();
}

char* PutDigitsText(char* out, const TTimeDigits& digits) {
    const auto put = [&out](std::string_view field) {
        std::memcpy(out, field.data(), field.size());
        out += field.size();
    };
    put(digits.Hour);
    *out++ = ':';
    put(digits.Min);
    *out++ = ':';
    put(digits.Sec);
    *out++ = ':';
    put(digits.MSec);
    return out;
}

std::string DigitsToText(const TTimeDigits& digits) {
    std::string text;
    text.reserve(12);
    AppendDigitsText(text, digits);
    return text;
}

TTimeDigits TextToPartialDigits(std::string_view text, std::size_t first) {
    TTimeDigits digits;
    const auto field = [&](std::size_t offset, std::size_t length) {
        const std::size_t start = first - 1 + offset;
        return start < text.size() ? text.substr(start, length) : std::string_view();
    };
    digits.Hour = field(0, 2);
    digits.Min = field(3, 2);
    digits.Sec = field(6, 2);
    digits.MSec = field(9, 3);
    return digits;
}
