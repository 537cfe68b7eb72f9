/*
 * Builds the texts the user is shown for failed conversions, bad times and failed file operations,
 * each carried by an exception derived from UserError. A conversion error keeps its quoted bytes
 * apart from the finished message, so that the message can be built again in UTF-8 once their
 * character set is known. A file error starts from an errno value, which is reduced to a code
 * where one fits, and the code picks the text.
 */
#include "core/Errors.h"

#include "core/FileDescriptor.h"
#include "core/Messages.h"

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr std::size_t kLongestQuote = 100;

// `more` goes inside the closing quote, so a shortened text ends in ...' with the dots quoted too.
// The fixed text takes 31 bytes, so the 32 reserved spare a second allocation.
std::string quoted(std::string_view text, std::string_view more = {}) {
    std::string message;
    message.reserve(text.size() + more.size() + 32);
    message += '\'';
    message += text;
    message += more;
    message += "' is not a valid integer value";
    return message;
}

// Any failure of stat() counts as no folder; a symbolic link to a folder counts as one.
bool folderExists(const std::string& path) {
    struct stat st {};
    return ::stat(folderOf(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// The base is initialised before the member, so it has copied the text by the time the move
// empties it.
UserError::UserError(std::string text) : std::runtime_error(text), m_text(std::move(text)) {}

std::string_view errorText(const std::exception& error) {
    // The view borrows from `error` and must not outlive it.
    if (const auto* user = dynamic_cast<const UserError*>(&error))
        return user->text();
    return error.what();
}

IntegerConversionError::IntegerConversionError(std::string_view text)
    : IntegerConversionError(std::string(text), {}) {}

IntegerConversionError::IntegerConversionError(std::string quote, std::string_view more)
    : UserError(quoted(quote, more)), m_quote(std::move(quote)), m_more(more) {}

IntegerConversionError IntegerConversionError::quotingStart(std::string_view text) {
    // A text of 100 bytes is quoted whole; one of 101 becomes its first 100 and the dots.
    if (text.size() <= kLongestQuote)
        return IntegerConversionError(text);
    return IntegerConversionError(std::string(text.substr(0, kLongestQuote)), "...");
}

IntegerConversionError IntegerConversionError::quotingIn(const TextCharset& charset) const {
    // Converts the kept bytes, not the finished message. The result holds UTF-8, so converting it
    // a second time would garble it.
    return IntegerConversionError(charset.toUtf8(m_quote), m_more);
}

ListIndexError::ListIndexError(long long index)
    : UserError("List index out of bounds (" + std::to_string(index) + ")") {}

TimeEncodeError::TimeEncodeError() : UserError("Invalid argument to time encode") {}

ShiftRangeError::ShiftRangeError() : UserError("Error: The shifted time is out of range!") {}

CharsetError::CharsetError() : UserError(std::string(messages::kNotInCharset)) {}

IoError::IoError(int code) : UserError(textFor(code)), m_code(code) {}

IoError::IoError(int code, std::string text) : UserError(std::move(text)), m_code(code) {}

IoError IoError::withNote(std::string_view note) const {
    return IoError(m_code, std::string(text()) + std::string(note));
}

std::string IoError::textFor(int code) {
    switch (code) {
    case IoCode::FileNotFound:
        return "File not found";
    case IoCode::InvalidFilename:
        return "Invalid filename";
    case IoCode::TooManyOpenFiles:
        return "Too many open files";
    case IoCode::AccessDenied:
        return "File access denied";
    case IoCode::DiskFull:
        return "Disk full";
    default:
        return "I/O error " + std::to_string(code);
    }
}

IoError IoError::fromErrno(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        // With /a present but /a/b.srt missing the user reads "File not found"; with /a missing
        // too, "Invalid filename". The stat() behind this may overwrite errno, which is why `err`
        // comes as an argument.
        return IoError(folderExists(path) ? IoCode::FileNotFound : IoCode::InvalidFilename);
    case ENOTDIR:
    case ENAMETOOLONG:
        return IoError(IoCode::InvalidFilename);
    case EMFILE:
    case ENFILE:
        return IoError(IoCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return IoError(IoCode::AccessDenied);
    case ENOSPC:
    case EDQUOT:
        return IoError(IoCode::DiskFull);
    default:
        // Shown by number even where the number is also one of the codes above (EIO is 5).
        return IoError(err, "I/O error " + std::to_string(err));
    }
}
