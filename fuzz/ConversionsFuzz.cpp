// The integer and time conversions against plain reference rules, on arbitrary text.
#include "Errors.h"
#include "TimeDigits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::optional<std::int64_t> referenceInteger(const std::string& text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos)
        return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    const std::string digits = text.substr(i);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const auto start = digits.find_first_not_of('0');
    const std::string significant = start == std::string::npos ? "0" : digits.substr(start);
    if (significant.size() > 10)
        return std::nullopt;
    const std::int64_t value = std::stoll(significant) * (negative ? -1 : 1);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

bool normalForm(const TTimeDigits& d) {
    const auto digits = [](std::string_view s, std::size_t n) {
        return s.size() == n && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(d.Hour, 2) && digits(d.Min, 2) && digits(d.Sec, 2) && digits(d.MSec, 3) &&
           d.Min.view() < "60" && d.Sec.view() < "60";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto expected = referenceInteger(text);
    try {
        const std::int32_t value = TextToInteger(text);
        check(expected && *expected == value, "accepted a text the rules refuse");
    } catch (const IntegerConversionError& e) {
        check(!expected, "refused a text the rules accept");
        check(e.text() == "'" + text + "' is not a valid integer value", "wrong message");
    }

    for (std::size_t first = 1; first <= 3 && first <= size + 1; ++first) {
        const TTimeDigits digits = TextToDigits(text, first);
        check(digits.Hour.size() <= 2 && digits.MSec.size() <= 3, "field over capacity");
        try {
            const double seconds = DigitsToSeconds(digits);
            if (normalForm(digits)) {
                check(SecondsToDigits(seconds) == digits, "normal form does not round-trip");
                check(TextToDigits(DigitsToText(digits)) == digits, "text does not round-trip");
            }
        } catch (const IntegerConversionError&) {
            check(!normalForm(digits), "normal form refused");
        }
    }
    return 0;
}
