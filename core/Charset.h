#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The character set of a list's text bytes: UTF-8, or a single-byte set that iconv knows and
// that keeps ASCII as it is (the Windows code pages, ISO 8859). The bytes themselves are never
// changed by it; it only says what characters they stand for.
class TextCharset {
public:
    static TextCharset utf8();
    // UTF-8 or a single-byte set, by any name iconv knows it by; nothing for anything else.
    static std::optional<TextCharset> named(std::string_view name);

    // The name iconv knows it by, upper case: "UTF-8", "WINDOWS-1250".
    const std::string& name() const { return m_name; }
    bool isUtf8() const { return !m_table; }

    // The character a byte of a single-byte set stands for; U+FFFD where the set has none.
    char32_t character(unsigned char byte) const;
    // The bytes as UTF-8. Never fails: what the set cannot read becomes U+FFFD.
    std::string toUtf8(std::string_view bytes) const;
    // UTF-8 text in this set; nothing when it holds a character the set cannot, or is no UTF-8.
    std::optional<std::string> fromUtf8(std::string_view text) const;

    friend bool operator==(const TextCharset& a, const TextCharset& b) {
        return a.m_name == b.m_name;
    }

private:
    struct Table;
    TextCharset(std::string name, std::shared_ptr<const Table> table);

    std::string m_name;
    std::shared_ptr<const Table> m_table; // none for UTF-8
};

// Appends a character as UTF-8.
void appendUtf8(std::string& out, char32_t c);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// Finds the character set of a file's text lines as they are read:
// 1. text that is valid UTF-8, pure ASCII included, is UTF-8;
// 2. otherwise the set named by the environment variable VANTREL_CHARSET, when iconv knows it;
// 3. otherwise uchardet's answer, when it names a single-byte set (ISO-8859-1 is read as its
//    superset WINDOWS-1252, as web browsers do);
// 4. otherwise the Windows code page of the user's language (LC_ALL, LC_CTYPE or LANG).
class CharsetDetector {
public:
    CharsetDetector();
    ~CharsetDetector();
    CharsetDetector(const CharsetDetector&) = delete;
    CharsetDetector& operator=(const CharsetDetector&) = delete;

    void feed(std::string_view line);
    TextCharset result() const;

private:
    bool m_utf8 = true;
    // Lines with bytes above ASCII, up to a limit: all uchardet needs, and only when the text is
    // no UTF-8.
    std::string m_sample;
};

// The Windows code page of the language in a locale name such as "hu_HU.UTF-8".
std::string codePageOfLanguage(std::string_view locale);
