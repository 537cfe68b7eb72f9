#pragma once

#include "core/TextCharset.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

// An error whose text is exactly what the user sees in the error box. The text keeps its full
// length: text quoted from a file may hold a NUL byte, which would end what() early.
class UserError : public std::runtime_error {
public:
    explicit UserError(std::string text);
    std::string_view text() const { return m_text; }

private:
    std::string m_text;
};

// The text to show for any error: a UserError's whole text, else what().
std::string_view errorText(const std::exception& error);

class IntegerConversionError : public UserError {
public:
    explicit IntegerConversionError(std::string_view text);
    // For text taken from a file, which may be of any length: quotes at most its first 100
    // bytes, followed by "...".
    static IntegerConversionError quotingStart(std::string_view text);

    // The same error with the quoted bytes read in `charset` (a list's, when they came from its
    // file or entries), so that the message is UTF-8 like every other.
    IntegerConversionError quotingIn(const TextCharset& charset) const;

private:
    IntegerConversionError(std::string quote, std::string_view more);

    std::string m_quote;
    std::string m_more;
};

class ListIndexError : public UserError {
public:
    explicit ListIndexError(long long index);
};

class TimeEncodeError : public UserError {
public:
    TimeEncodeError();
};

class ShiftRangeError : public UserError {
public:
    ShiftRangeError();
};

// A text that the list's character set cannot hold.
class CharsetError : public UserError {
public:
    CharsetError();
};

// A failed file operation, with the code the user is shown the text of.
class IoError : public UserError {
public:
    explicit IoError(int code);
    int code() const { return m_code; }

    static std::string textFor(int code);
    // Maps errno of a failed operation on `path` to the user's code. ENOENT is told apart by
    // whether the folder that should hold `path` exists.
    static IoError fromErrno(int err, const std::string& path);
    // The same code with more said after its text.
    IoError withNote(std::string_view note) const;

private:
    IoError(int code, std::string text);

    int m_code;
};

namespace IoCode {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskFull = 101;
} // namespace IoCode
