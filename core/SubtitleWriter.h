#pragma once

#include "core/EntryList.h"
#include "core/SafeSave.h"

#include <cstdint>
#include <string>

// Writes the list as a numbered subtitle file with CR LF line ends under the name, through
// saveFile(): a failed save leaves the old file as it was. Raises IoError.
void writeSubtitleFile(const EntryList& list, const std::string& fileName,
                       TempFiles tempFiles = TempFiles::UnnamedWhereAvailable);

// The same from a thread other than the list's owner, reading the list a part at a time under
// its lock. Returns false, and leaves whatever stood under the name as it was, when the list is
// no longer at `version` (the owner changed it meanwhile). Raises IoError.
bool writeSubtitleFileWhileUnchanged(const EntryList& list, std::uint64_t version,
                                     const std::string& fileName,
                                     TempFiles tempFiles = TempFiles::UnnamedWhereAvailable,
                                     mode_t newFileMode = 0666);
