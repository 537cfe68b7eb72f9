/*
 * Turns the list's bytes into window text, decoding UTF-8 or mapping byte by byte, and supplies
 * the locale for numbers.
 */
#include "ui/DisplayText.h"

QString displayText(const TextCharset& charset, std::string_view bytes) {
    if (charset.isUtf8())
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Every single-byte set we read lies within the Basic Multilingual Plane.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    // One character per byte, so the loop fills every uninitialised place exactly.
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(static_cast<char16_t>(charset.character(static_cast<unsigned char>(b))));
    return text;
}

QLocale userLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}
