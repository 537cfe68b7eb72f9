/*
 * Converts between a list's stored bytes and Qt text through the list's character set, directly
 * for UTF-8 and byte by byte for single-byte sets.
 */
#include "ListText.h"

QString shownText(const TEntryList& list, std::string_view bytes) {
    const TextCharset& charset = list.charset();
    if (charset.isUtf8())
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Every single-byte set we read lies within the Basic Multilingual Plane.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    // The string starts uninitialised; the loop fills it exactly, one UTF-16 unit per byte.
    QChar* out = text.data();
    for (const char b : bytes)
        *out++ = QChar(static_cast<char16_t>(charset.character(static_cast<unsigned char>(b))));
    return text;
}

std::optional<std::string> storedText(const TEntryList& list, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return list.charset().fromUtf8(std::string_view(utf8.constData(), utf8.size()));
}
