// The integer and time conversions against plain reference rules, on arbitrary text.
#include "core/Errors.h"
#include "core/TimeDigits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Spaces and one sign may come before the digits, but nothing may follow them: "  -07" gives -7,
// while "7 " and "-" give none.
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
    // Ten digits hold every 32-bit value. With the leading zeros gone, this limit also keeps
    // std::stoll from throwing on a long run of digits.
    if (significant.size() > 10)
        return std::nullopt;
    const std::int64_t value = std::stoll(significant) * (negative ? -1 : 1);
    // Tested after the sign is applied, so -2147483648 passes and 2147483648 does not.
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

// The fields are the characters at fixed columns from `first` on; columns past the end give
// none.
TimeDigits referenceDigits(const std::string& text, std::size_t first) {
    const auto field = [&](std::size_t offset, std::size_t length) {
        // `first` counts from 1: 18 puts the hours at index 17 and the milliseconds at 26. A field
        // cut by the end of the text keeps the characters that are there.
        const std::size_t start = first - 1 + offset;
        return start < text.size() ? text.substr(start, length) : std::string();
    };
    TimeDigits digits;
    digits.hours = field(0, 2);
    digits.minutes = field(3, 2);
    digits.seconds = field(6, 2);
    digits.milliseconds = field(9, 3);
    return digits;
}

// Each field converted in turn; the first that fails names itself.
std::optional<double> referenceSeconds(const TimeDigits& d, std::string& failed) {
    std::int64_t values[4];
    const std::string_view fields[] = {d.hours, d.minutes, d.seconds, d.milliseconds};
    for (int i = 0; i < 4; ++i) {
        const auto value = referenceInteger(std::string(fields[i]));
        if (!value) {
            failed = fields[i];
            return std::nullopt;
        }
        values[i] = *value;
    }
    // The whole seconds are summed as integers and only the milliseconds are divided, because the
    // caller compares the result exactly: 01:02:03 and 500 give 3723 + 0.5.
    return static_cast<double>(values[0] * 3600 + values[1] * 60 + values[2]) +
           static_cast<double>(values[3]) / 1000.0;
}

// Stricter than what converts: " 1" is a valid integer but not a full field. The length and digit
// tests come first, so comparing with "60" as text orders the fields as numbers would.
bool normalForm(const TimeDigits& d) {
    const auto digits = [](std::string_view s, std::size_t n) {
        return s.size() == n && s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return digits(d.hours, 2) && digits(d.minutes, 2) && digits(d.seconds, 2) &&
           digits(d.milliseconds, 3) && d.minutes.view() < "60" && d.seconds.view() < "60";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto expected = referenceInteger(text);
    try {
        const std::int32_t value = parseInteger(text);
        // Reached only when parseInteger did not throw. A failed check aborts rather than throws,
        // so the handler below cannot swallow it.
        check(expected && *expected == value, "accepted a text the rules refuse");
    } catch (const IntegerConversionError& e) {
        check(!expected, "refused a text the rules accept");
        check(e.text() == "'" + text + "' is not a valid integer value", "wrong message");
    }

    // 18 is where the finish stands in a time line.
    for (const std::size_t first : {1, 2, 3, 18}) {
        // A start just past the end is still tried and must give four empty fields; empty input
        // thus runs with 1 alone.
        if (first > size + 1)
            continue;
        const TimeDigits digits = digitsFromText(text, first);
        check(digits.hours.size() <= 2 && digits.milliseconds.size() <= 3, "field over capacity");
        check(digits == referenceDigits(text, first), "fields differ from the columns");
        std::string failed;
        const auto expectedSeconds = referenceSeconds(digits, failed);
        try {
            const double seconds = secondsFromDigits(digits);
            check(expectedSeconds && *expectedSeconds == seconds, "seconds differ from the fields");
            // Other fields may convert without being recoverable: 00:75:00 and 01:15:00 are both
            // 4500 seconds.
            if (normalForm(digits)) {
                check(digitsFromSeconds(seconds) == digits, "normal form does not round-trip");
                check(digitsFromText(timeText(digits)) == digits, "text does not round-trip");
            }
        } catch (const IntegerConversionError& e) {
            check(!normalForm(digits), "normal form refused");
            // Must hold before the message is compared, since `failed` is filled only when the
            // reference refuses a field too.
            check(!expectedSeconds, "refused fields the rules accept");
            check(e.text() == "'" + failed + "' is not a valid integer value", "wrong field named");
        }
    }
    return 0;
}
