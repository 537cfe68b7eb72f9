#pragma once

#include "core/CharsetDetector.h"
#include "core/EntryList.h"
#include "core/ListOutput.h"
#include "core/SubtitleReader.h"
#include "core/TextCharset.h"

#include <cstdint>
#include <string>
#include <string_view>

// A recovery copy keeps a list so that it comes back exactly, whatever it holds: the character
// set is named in the copy, and every time field and text line is written with its length, so
// that no text can pass for a number, a time or a line end. It is no subtitle file: Save Subfile
// alone writes those.
//
//   Vantrel recovery copy 2
//   charset WINDOWS-1250
//   entries 1
//   2 2 2 3 2 2 2 3 5 7          the widths of the eight time fields, the lengths of the lines
//   00:00:00:500 --> 00:00:02:250
//   Hello
//   morning
//
// Every line ends with LF.

// Writes the list, while it stays at `version`, as a recovery copy through `save`, naming
// `fileName` in errors. Returns false, leaving whatever stood under the name as it was, when the
// list changed meanwhile. Raises IoError.
bool writeRecoveryCopyWhileUnchanged(const EntryList& list, std::uint64_t version,
                                     const TextCharset& charset, const std::string& fileName,
                                     const FileSaver& save);

// Adds the entries of a recovery copy to the end of `list`, and sets `charset` to the set they
// are in. A copy written by writeRecoveryCopyWhileUnchanged() gives every entry back exactly; a
// damaged one raises UserError after the entries before the damage. Earlier versions wrote
// copies as numbered subtitle files: such a copy is read as Open subfile reads a file, and its
// texts are taken in `notedCharset`, the set its notes name, when there is one. Raises IoError,
// and for an older copy what readSubtitleFile() raises; `report` is as there.
void readRecoveryCopy(const std::string& fileName, EntryList& list, TextCharset& charset,
                      std::string_view notedCharset, ReadReport* report = nullptr,
                      const CharsetFallback& fallback = {});
// The same from `file`, open from its start on the copy that `fileName` names in errors.
void readRecoveryCopy(int file, const std::string& fileName, EntryList& list, TextCharset& charset,
                      std::string_view notedCharset, ReadReport* report = nullptr,
                      const CharsetFallback& fallback = {});
