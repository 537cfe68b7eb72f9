#pragma once

#include "EntryList.h"

#include <string>

// Writes the list as a numbered subtitle file with CR LF line ends, replacing any file of that
// name. The new content goes to a temporary file in the same folder first and replaces the old
// file only once it is complete and on disk, so a failed save leaves the old file as it was.
// Raises IoError.
void kiir(const TEntryList& list, const std::string& fileName);
