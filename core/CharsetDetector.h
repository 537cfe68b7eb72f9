#pragma once

#include "core/TextCharset.h"

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

// What decides a file's character set when its text says too little: the set the user chose
// (VANTREL_CHARSET) and the Windows code page of the user's language. The program reads them from
// its environment once, at start-up; the default decides as an English user with no choice would.
struct CharsetFallback {
    std::optional<TextCharset> chosen;
    TextCharset language = TextCharset::named("WINDOWS-1252").value_or(TextCharset::utf8());

    // VANTREL_CHARSET when iconv knows it; the language of LC_ALL, LC_CTYPE or LANG, the first
    // that is set.
    static CharsetFallback fromEnvironment();
};

// Finds the character set of a file's text lines as they are read:
// 1. text that is valid UTF-8, pure ASCII included, is UTF-8;
// 2. otherwise the set the user chose;
// 3. otherwise uchardet's answer, when it names a single-byte set. ISO-8859-1 is read as its
//    superset WINDOWS-1252, as web browsers do; another ISO 8859 set gives way to its Windows
//    cousin when that reads every byte of the text alike, since the Windows set also holds the
//    quotes, dashes and euro sign that users type;
// 4. otherwise the Windows code page of the user's language.
class CharsetDetector {
public:
    explicit CharsetDetector(const CharsetFallback& fallback);
    CharsetDetector(const CharsetDetector&) = delete;
    CharsetDetector& operator=(const CharsetDetector&) = delete;

    void feed(std::string_view line);
    TextCharset result() const;
    // Whether the text fed so far is valid UTF-8, pure ASCII included.
    bool isUtf8() const { return m_utf8; }

private:
    // The Windows code page that reads every byte of the text as the ISO set does, if any.
    std::optional<TextCharset> windowsCousin(const TextCharset& iso) const;

    const CharsetFallback& m_fallback;
    bool m_utf8 = true;
    // The bytes above ASCII that the text holds.
    std::bitset<128> m_highBytes;
    // Lines with bytes above ASCII, up to a limit: all uchardet needs, and only when the text is
    // no UTF-8.
    std::string m_sample;
};

// The Windows code page of the language in a locale name such as "hu_HU.UTF-8".
std::string codePageOfLanguage(std::string_view locale);
