#pragma once

#include "core/EntryList.h"
#include "core/SafeSave.h"

#include <string>

// Writes the list as a numbered subtitle file with CR LF line ends under the name, through
// saveFile(): a failed save leaves the old file as it was. Raises IoError.
void writeSubtitleFile(const EntryList& list, const std::string& fileName,
                       TempFiles tempFiles = TempFiles::UnnamedWhereAvailable);
