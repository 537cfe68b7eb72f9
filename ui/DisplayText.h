#pragma once

#include "core/TextCharset.h"

#include <QLocale>
#include <QString>

#include <string_view>

// The one seam between the list's bytes and the text the window shows: the table, the caption
// strips and the loaded fields read the bytes in the list's character set, so a file in a
// Windows code page shows right and keeps its bytes. Never fails: bytes the set cannot read show
// as U+FFFD.
QString displayText(const TextCharset& charset, std::string_view bytes);

// One of the program's own texts (core/Messages.h, ui/Messages.h, ui/Labels.h), which are UTF-8.
inline QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Numbers the user reads and types follow the locale's decimal separator, without group
// separators; the C library's numeric locale stays "C" for libmpv.
QLocale userLocale();
