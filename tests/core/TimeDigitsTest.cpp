/*
 * Checks the conversions between time text, the character fields of TimeDigits and seconds held as
 * a double. Tables of fixed cases pin the edges of each direction: rounding, clamping, short or
 * non-numeric fields, and the syntax of an integer. Two loops over random values then join the
 * directions, one going from text to fields to seconds and back, the other measuring how far
 * rounding may move a position.
 */
#include "core/TimeDigits.h"
#include "core/Errors.h"
#include "tests/core/TestEntries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <random>
#include <string>

using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Sets the fields one by one, with no parsing, so a table row can hold short, empty or non-numeric
// ones.
TimeDigits digits(std::string_view hour, std::string_view min, std::string_view sec,
                  std::string_view msec) {
    TimeDigits result;
    result.hours = hour;
    result.minutes = min;
    result.seconds = sec;
    result.milliseconds = msec;
    return result;
}

// The text is quoted as given, so an empty field reads '' and a trailing blank stays visible in
// the message.
std::string notAnInteger(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace

// The halves are binary fractions, which a double holds exactly: 0.0625 s is 62.5 ms and goes down
// to 062, while 0.1875 s is 187.5 ms and goes up to 188. Rounding has to come before the split
// into fields: 59.99951171875 s is about 59999.51 ms, becomes 60000 and carries into the minutes
// instead of showing 60 seconds.
TEST(DigitsFromSeconds, RoundsOnceToTheMillisecondWithHalvesToEven) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00:000"},
        {3723.5, "01:02:03:500"},
        {7.046875, "00:00:07:047"},
        {0.0625, "00:00:00:062"},
        {0.1875, "00:00:00:188"},
        {0.5625, "00:00:00:562"},
        {59.9970703125, "00:00:59:997"},
        {59.99951171875, "00:01:00:000"},
        {3599.999755859375, "01:00:00:000"},
        {86399.999, "23:59:59:999"},
        {359999.999, "99:59:59:999"},
        // Beyond what two hour digits can show, or before the start: clamped, never wrapped.
        {359999.99951171875, "99:59:59:999"},
        {360000, "99:59:59:999"},
        {1e15, "99:59:59:999"},
        {inf, "99:59:59:999"},
        {-0.0004, "00:00:00:000"},
        {-0.001, "00:00:00:000"},
        {-3723.5, "00:00:00:000"},
        {-inf, "00:00:00:000"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00:000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.seconds);
        EXPECT_EQ(timeText(digitsFromSeconds(c.seconds)), c.text);
    }
}

// A field past its usual range simply adds its worth: 75 minutes are 4500 s, and 99:99:99:999 is
// 356400 + 5940 + 99 + 0.999. Leading blanks and signs are accepted in a field.
TEST(SecondsFromDigits, AddsTheFieldsWithoutRangeTests) {
    const struct {
        TimeDigits digits;
        double seconds;
    } cases[] = {
        {digits("01", "02", "03", "500"), 3723.5},     {digits("00", "75", "00", "000"), 4500},
        {digits("00", "00", "-5", "000"), -5},         {digits(" 1", "+0", "00", "5"), 3600.005},
        {digits("99", "99", "99", "999"), 362439.999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(timeText(c.digits));
        EXPECT_EQ(secondsFromDigits(c.digits), c.seconds);
    }
}

// Fields are converted in the order hours, minutes, seconds, milliseconds, so a row with four bad
// fields reports the first, x.
TEST(SecondsFromDigits, NamesTheFirstFieldThatIsNotAnInteger) {
    const struct {
        TimeDigits digits;
        const char* bad;
    } cases[] = {
        {digits("x", "y", "z", "w"), "x"},      {digits("00", "y", "z", "w"), "y"},
        {digits("00", "00", "", "w"), ""},      {digits("00", "00", "00", "5 "), "5 "},
        {digits("1:", "2:", "3:", "00"), "1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(timeText(c.digits));
        EXPECT_THAT([&] { secondsFromDigits(c.digits); },
                    ThrowsMessage<IntegerConversionError>(StrEq(notAnInteger(c.bad))));
    }
}

// The column is counted from 1, and a second time starts at 18: 12 characters of time plus 5 of
// arrow come before it. Separators are skipped by position, not looked at, so "1:02:03:500" gives
// "1:", "2:", "3:" and "00". Columns past the end of the text leave a field short or empty.
TEST(TimeText, FieldsComeFromFixedColumnsAndGoBackUnfilled) {
    const struct {
        const char* text;
        std::size_t first;
        TimeDigits expected;
    } cases[] = {
        {"01:02:03:500", 1, digits("01", "02", "03", "500")},
        {"01.02.03,500", 1, digits("01", "02", "03", "500")},
        {"01:02:03:5009", 1, digits("01", "02", "03", "500")},
        {"1:02:03:500", 1, digits("1:", "2:", "3:", "00")},
        {"01:02:03:5", 1, digits("01", "02", "03", "5")},
        {"", 1, digits("", "", "", "")},
        {"01:02:03:500 --> 01:02:04:000", 18, digits("01", "02", "04", "000")},
        {"01:02:03:500 --> 01:0", 18, digits("01", "0", "", "")},
        {"01:02:03:500 -->", 18, digits("", "", "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" from " << c.first);
        EXPECT_EQ(digitsFromText(c.text, c.first), c.expected);
    }

    // Short fields are shown as they are, not filled.
    const TimeDigits shortMSec = digitsFromText("01:02:03:5");
    EXPECT_EQ(timeText(shortMSec), "01:02:03:5");
    // A lone 5 is converted as the number 5, so it adds 5 ms, not 500.
    EXPECT_EQ(secondsFromDigits(shortMSec), 3723.005);
}

TEST(TimeDigits, FieldsKeepOnlyTheirFirstCharacters) {
    TimeDigits time;
    time.hours = std::string_view("123");
    time.milliseconds = std::string_view("98765");
    EXPECT_EQ(time.hours.view(), "12");
    EXPECT_EQ(time.milliseconds.view(), "987");
}

// Blanks may lead but not trail, and leading zeros do not count towards overflow. The lowest value
// is spelled -2147483647 - 1 because 2147483648 alone does not fit a 32-bit int.
TEST(ParseInteger, AcceptsBlanksSignAndDigitsOnly) {
    const struct {
        const char* text;
        std::int32_t value;
    } accepted[] = {
        {"7", 7},
        {" 7", 7},
        {"   +5", 5},
        {"-5", -5},
        {"-0", 0},
        {"007", 7},
        {"00000000000000000000042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInteger(c.text), c.value);
    }

    const char* rejected[] = {
        "",     " ",   "+",   "-",    "7 ",         "1 2",         "- 5",
        "+-5",  "\t7", "1:",  ":0",   "a",          "1.0",         "1e3",
        "0x10", "$10", "x10", "0X1F", "2147483648", "-2147483649", "99999999999999999999",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        EXPECT_THAT([&] { parseInteger(text); },
                    ThrowsMessage<IntegerConversionError>(StrEq(notAnInteger(text))));
    }
}

TEST(TimeDigits, NormalFormSurvivesEveryConversion) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> hours(0, 99), sixty(0, 59), thousand(0, 999);
    for (int i = 0; i < 20000; ++i) {
        // The two ends of the range first, then random records.
        const bool last = i == 1;
        // Round 0 gives 00:00:00:000 and round 1 gives 99:59:59:999, as the bool multiplies each
        // maximum by 0 or 1.
        const int h = i < 2 ? 99 * last : hours(random);
        const int m = i < 2 ? 59 * last : sixty(random);
        const int s = i < 2 ? 59 * last : sixty(random);
        const int ms = i < 2 ? 999 * last : thousand(random);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d:%03d", h, m, s, ms);
        SCOPED_TRACE(text);

        const TimeDigits time = digitsFromText(text);
        ASSERT_EQ(timeText(time), text);
        const double seconds = secondsFromDigits(time);
        // Compared without tolerance: whole seconds are summed as integers and the milliseconds
        // added once, so a sum formed in another order could differ in its last bit and fail.
        ASSERT_EQ(seconds, (h * 3600 + m * 60 + s) + ms / 1000.0);
        ASSERT_EQ(digitsFromSeconds(seconds), time);
    }
}

TEST(DigitsFromSeconds, StaysWithinHalfAMillisecondOfAnyPosition) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anyPosition(0, 359999.999);
    for (int i = 0; i < 20000; ++i) {
        const double seconds = anyPosition(random);
        const TimeDigits time = digitsFromSeconds(seconds);
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << seconds);
        ASSERT_EQ(timeText(time).size(), 12u);
        // Rounding moves a position by half a millisecond at most; the extra 1e-9 covers the error
        // of doubles, whose spacing near 360000 is about 6e-11.
        ASSERT_LE(std::abs(secondsFromDigits(time) - seconds), 0.0005 + 1e-9);
    }
}
