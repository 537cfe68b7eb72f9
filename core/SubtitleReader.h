#pragma once

#include "EntryList.h"

#include <cstddef>
#include <string>

enum class ReadMode {
    Fresh,  // numbering starts at 1, every block is added
    Append, // numbering starts at the first line's number, blocks must follow the list's end
};

// Adds the blocks of a subtitle file to the end of `list`. Returns false only when append mode
// stopped at a block that does not start after the list's last finish. Raises IoError,
// IntegerConversionError or ListIndexError; entries added before a failure stay in the list.
bool ReadSubtitleFile(const std::string& fileName, TEntryList& list, ReadMode mode);

// The same over an open descriptor, read in chunks of `chunk` bytes; `fileName` names it in
// errors.
bool ReadSubtitleFd(int fd, const std::string& fileName, TEntryList& list, ReadMode mode,
                    std::size_t chunk);
