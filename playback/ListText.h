#pragma once

#include "EntryList.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// The one seam between the text the windows show or take and the list's bytes: both ways go
// through the list's character set, so a file in a Windows code page shows right and keeps its
// bytes.

// Never fails: bytes the set cannot read show as U+FFFD.
QString shownText(const TEntryList& list, std::string_view bytes);
// Nothing when the text holds a character the list's set cannot.
std::optional<std::string> storedText(const TEntryList& list, const QString& text);
