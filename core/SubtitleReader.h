#pragma once

#include "core/CharsetDetector.h"
#include "core/EntryList.h"
#include "core/FileDescriptor.h"
#include "core/TextCharset.h"

#include <cstddef>
#include <string>

// Opens a file to read it whole, blocking. Opening never waits (a FIFO nobody writes to would
// block it), and only a regular file is opened: a FIFO, a socket or a device could block a read
// or never end, and gives IoError "File access denied". Raises IoError.
Fd openRegularFile(const std::string& fileName);

enum class ReadMode {
    Fresh,  // numbering starts at 1, every block is added
    Append, // numbering starts at the first line's number, blocks must follow the list's end
};

// What a reading found besides the entries.
struct ReadReport {
    // Some entry had lines of text past its second; only the first two were kept.
    bool linesSkipped = false;
};

// Adds the blocks of a subtitle file to the end of `list`. Returns false only when append mode
// stopped at a block that does not start after the list's last finish. Raises IoError,
// IntegerConversionError, ListIndexError or CharsetError; entries added before a failure stay in
// the list. A file with a UTF-16 byte-order mark is read as UTF-8.
//
// `charset` is the character set of the list's texts. Fresh mode sets it to the file's (see
// CharsetDetector, which `fallback` guides), also when the reading fails; append mode turns the
// file's texts into it, and stops with CharsetError at a text that set cannot hold. An appended
// file that is no UTF-8 is read in the list's set when that is a single-byte one. `report`, if
// given, learns of skipped lines also when the reading fails; a reading never clears what an
// earlier one put there.
bool readSubtitleFile(const std::string& fileName, EntryList& list, TextCharset& charset,
                      ReadMode mode, ReadReport* report = nullptr,
                      const CharsetFallback& fallback = {});

// The same over an open descriptor, read in chunks of `chunk` bytes; `fileName` names it in
// errors.
bool readSubtitleFd(int fd, const std::string& fileName, EntryList& list, TextCharset& charset,
                    ReadMode mode, std::size_t chunk, ReadReport* report = nullptr,
                    const CharsetFallback& fallback = {});
