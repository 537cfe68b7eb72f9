#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A text of at most N bytes kept inline, so a time record never touches the heap. Storing a
// longer text keeps its first N bytes.
template <std::size_t N>
class DigitField {
    static_assert(N < 256);

public:
    DigitField() = default;
    // Copied as its parts were written. A copy of the whole record would read it back in 8-byte
    // pieces, which waits on the small writes that just made it: that stalled the reader.
    DigitField(const DigitField& other) { copy(other); }
    DigitField& operator=(const DigitField& other) {
        copy(other);
        return *this;
    }
    DigitField(std::string_view text) { assign(text); }
    DigitField(const char* text) { assign(text); }

    DigitField& operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    DigitField& operator=(const char* text) { return *this = std::string_view(text); }

    void assign(std::string_view text) {
        m_size = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
        for (std::size_t i = 0; i < m_size; ++i)
            m_chars[i] = text[i];
    }
    // Takes exactly N characters.
    void fill(const char* chars) {
        std::memcpy(m_chars, chars, N);
        m_size = N;
    }
    // Whether the field is full of decimal digits; their value goes to `value`.
    bool fullOfDigits(unsigned& value) const {
        unsigned result = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const unsigned digit = static_cast<unsigned char>(m_chars[i]) - unsigned{'0'};
            if (digit > 9)
                return false;
            result = result * 10 + digit;
        }
        value = result;
        return m_size == N;
    }

    std::string_view view() const { return {m_chars, m_size}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return m_size; }

    friend bool operator==(const DigitField& a, const DigitField& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const DigitField& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const DigitField& a, const char* b) { return a.view() == b; }

private:
    void copy(const DigitField& other) {
        std::memcpy(m_chars, other.m_chars, N);
        m_size = other.m_size;
    }

    char m_chars[N]{};
    std::uint8_t m_size = 0;
};

// The time text of a record whose fields are full: HH:MM:SS:mmm.
constexpr std::size_t kLongestTimeText = 12;

struct TimeDigits {
    DigitField<2> hours;
    DigitField<2> minutes;
    DigitField<2> seconds;
    DigitField<3> milliseconds;

    friend bool operator==(const TimeDigits&, const TimeDigits&) = default;
};

// Leading blanks, an optional sign, then decimal digits to the end; anything else, or a value
// outside the 32-bit range, raises IntegerConversionError naming the whole text.
std::int32_t parseInteger(std::string_view text);

// The last millisecond a time text can show: 99:59:59:999.
inline constexpr std::int64_t kLastMillisecond = 100LL * 3600 * 1000 - 1;

// Rounds to the millisecond (halves to even). A negative or unknown position gives
// 00:00:00:000 and one of 100 hours or more 99:59:59:999, the widest the record can show.
TimeDigits digitsFromSeconds(double seconds);

double secondsFromDigits(const TimeDigits& digits);

std::string timeText(const TimeDigits& digits);
// Appends the time text to `out`.
void appendTimeText(std::string& out, const TimeDigits& digits);
// Writes the time text at `out`, which has room for the longest one; returns its end.
char* putTimeText(char* out, const TimeDigits& digits);

// digitsFromText of a text that ends before the time it holds would.
TimeDigits digitsFromShortText(std::string_view text, std::size_t first);

// `first` counts from 1. Columns past the end of the text give shorter fields.
inline TimeDigits digitsFromText(std::string_view text, std::size_t first = 1) {
    // Inline, so the reader's loop fills its entry in place.
    if (first < 1 || text.size() < first - 1 || text.size() - (first - 1) < kLongestTimeText)
        return digitsFromShortText(text, first);
    const char* const at = text.data() + (first - 1);
    TimeDigits digits;
    digits.hours.fill(at);
    digits.minutes.fill(at + 3);
    digits.seconds.fill(at + 6);
    digits.milliseconds.fill(at + 9);
    return digits;
}

// The time digits of a text typed into a field (UTF-8, any characters): the characters, not the
// bytes, at the fixed columns of digitsFromText. Raises IntegerConversionError for the first
// field, hours to milliseconds, that is no whole number, quoting it as typed.
TimeDigits digitsFromTypedText(std::string_view utf8);

// The digits of a whole number of milliseconds below 100 hours, in normal form.
TimeDigits digitsFromMilliseconds(std::int64_t milliseconds);
