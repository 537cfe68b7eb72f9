#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A text of at most N bytes kept inline, so a time record never touches the heap. Storing a
// longer text keeps its first N bytes.
template <std::size_t N>
class DigitField {
    static_assert(N < 256);

public:
    DigitField() = default;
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

    std::string_view view() const { return {m_chars, m_size}; }
    operator std::string_view() const { return view(); }
    std::size_t size() const { return m_size; }

    friend bool operator==(const DigitField& a, const DigitField& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const DigitField& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const DigitField& a, const char* b) { return a.view() == b; }

private:
    char m_chars[N]{};
    std::uint8_t m_size = 0;
};

struct TTimeDigits {
    DigitField<2> Hour;
    DigitField<2> Min;
    DigitField<2> Sec;
    DigitField<3> MSec;

    friend bool operator==(const TTimeDigits&, const TTimeDigits&) = default;
};

// Leading blanks, an optional sign, then decimal digits to the end; anything else, or a value
// outside the 32-bit range, raises IntegerConversionError naming the whole text.
std::int32_t TextToInteger(std::string_view text);

// Rounds to the millisecond (halves to even). A negative or unknown position gives
// 00:00:00:000 and one of 100 hours or more 99:59:59:999, the widest the record can show.
TTimeDigits SecondsToDigits(double seconds);

double DigitsToSeconds(const TTimeDigits& digits);

std::string DigitsToText(const TTimeDigits& digits);
// Appends the time text to `out`; the writer's hot path uses it to avoid a temporary.
void AppendDigitsText(std::string& out, const TTimeDigits& digits);

// `first` counts from 1. Columns past the end of the text give shorter fields.
TTimeDigits TextToDigits(std::string_view text, std::size_t first = 1);

// The digits of a whole number of milliseconds below 100 hours, in normal form.
TTimeDigits MillisecondsToDigits(std::int64_t milliseconds);
