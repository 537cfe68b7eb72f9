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
    // The character at `pos` of bytes in this set, moving past it: a malformed byte of UTF-8
    // reads as U+FFFD on its own.
    char32_t next(std::string_view bytes, std::size_t& pos) const;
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

// The name in upper case, as iconv's names are compared here.
std::string upperCaseName(std::string_view name);
