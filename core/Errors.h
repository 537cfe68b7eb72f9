#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Every error's what() is exactly the text the user sees in the error box.

class IntegerConversionError : public std::runtime_error {
public:
    explicit IntegerConversionError(std::string_view text);
};

class ListIndexError : public std::runtime_error {
public:
    explicit ListIndexError(long long index);
};

class TimeEncodeError : public std::runtime_error {
public:
    TimeEncodeError();
};

class ShiftRangeError : public std::runtime_error {
public:
    ShiftRangeError();
};

// A failed file operation, with the code the user is shown the text of.
class IoError : public std::runtime_error {
public:
    explicit IoError(int code);
    int code() const { return m_code; }

    static std::string textFor(int code);
    // Maps errno of a failed operation on `path` to the user's code. ENOENT is told apart by
    // whether the folder that should hold `path` exists.
    static IoError fromErrno(int err, const std::string& path);

private:
    IoError(int code, const std::string& text);

    int m_code;
};

namespace IoCode {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int DiskFull = 101;
} // namespace IoCode
