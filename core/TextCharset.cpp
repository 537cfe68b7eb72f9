#include "core/TextCharset.h"

#include "core/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string upperCaseName(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// What each byte of a single-byte set stands for, and the way back.
struct TextCharset::Table {
    std::array<char32_t, 256> characters{};
    std::vector<std::pair<char32_t, unsigned char>> bytes; // sorted, for the upper half
};

TextCharset::TextCharset(std::string name, std::shared_ptr<const Table> table)
    : m_name(std::move(name)), m_table(std::move(table)) {}

TextCharset TextCharset::utf8() {
    return TextCharset("UTF-8", nullptr);
}

std::optional<TextCharset> TextCharset::named(std::string_view name) {
    const std::string wanted = upperCaseName(name);
    if (wanted == "UTF-8" || wanted == "UTF8")
        return utf8();
    if (wanted.empty()) // iconv would take the locale's set
        return std::nullopt;
    // Tables are built once per set and shared by every list that uses it.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Table>> built;
    const std::lock_guard lock(mutex);
    if (const auto known = built.find(wanted); known != built.end())
        return known->second ? std::optional(TextCharset(wanted, known->second)) : std::nullopt;

    std::shared_ptr<Table> table;
    const iconv_t cd = ::iconv_open("UTF-32LE", wanted.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        table = std::make_shared<Table>();
        for (int b = 0; b < 256 && table; ++b) {
            char in = static_cast<char>(b);
            char* inPtr = &in;
            std::size_t inLeft = 1;
            std::uint32_t out[4] = {};
            char* outPtr = reinterpret_cast<char*>(out);
            std::size_t outLeft = sizeof out;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const std::size_t rc = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            const int err = errno;
            // Sets that combine characters hand one out only when told the input has ended.
            ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            const std::size_t produced = (sizeof out - outLeft) / 4;
            char32_t c = kReplacement;
            if (rc == static_cast<std::size_t>(-1) && err == EINVAL)
                table.reset(); // a byte that starts a longer sequence: no single-byte set
            else if (rc != static_cast<std::size_t>(-1) && produced == 1)
                c = out[0];
            // Time lines and numbers are ASCII: a set that reads ASCII otherwise is of no use.
            if (table && b < 0x80 && c != static_cast<char32_t>(b))
                table.reset();
            // A byte the set leaves undefined among 0x80-0x9F stands for the control character
            // of its own value, as web browsers read it, so a file's byte that the user loads
            // into a field and adds back stays the same byte.
            if (c == kReplacement && b >= 0x80 && b < 0xA0)
                c = static_cast<char32_t>(b);
            if (table) {
                table->characters[static_cast<std::size_t>(b)] = c;
                if (b >= 0x80 && c != kReplacement)
                    table->bytes.emplace_back(c, static_cast<unsigned char>(b));
            }
        }
        ::iconv_close(cd);
        if (table)
            std::sort(table->bytes.begin(), table->bytes.end());
    }
    built[wanted] = table;
    if (!table)
        return std::nullopt;
    return TextCharset(wanted, std::move(table));
}

char32_t TextCharset::character(unsigned char byte) const {
    return m_table ? m_table->characters[byte] : (byte < 0x80 ? byte : kReplacement);
}

char32_t TextCharset::next(std::string_view bytes, std::size_t& pos) const {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (m_table || byte < 0x80) {
        ++pos;
        return character(byte);
    }
    if (const std::optional<char32_t> c = nextUtf8Character(bytes, pos))
        return *c;
    ++pos;
    return kReplacement;
}

std::string TextCharset::toUtf8(std::string_view bytes) const {
    std::string out;
    out.reserve(bytes.size());
    if (m_table) {
        for (const char b : bytes)
            appendUtf8(out, m_table->characters[static_cast<unsigned char>(b)]);
        return out;
    }
    if (isValidUtf8(bytes))
        return std::string(bytes);
    for (std::size_t pos = 0; pos < bytes.size();)
        appendUtf8(out, next(bytes, pos));
    return out;
}

std::optional<std::string> TextCharset::fromUtf8(std::string_view text) const {
    if (!m_table)
        return isValidUtf8(text) ? std::optional(std::string(text)) : std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = nextUtf8Character(text, pos);
        if (!c)
            return std::nullopt;
        if (*c < 0x80) {
            out += static_cast<char>(*c);
            continue;
        }
        const auto& bytes = m_table->bytes;
        const auto found =
            std::lower_bound(bytes.begin(), bytes.end(), std::pair<char32_t, unsigned char>(*c, 0));
        if (found == bytes.end() || found->first != *c)
            return std::nullopt;
        out += static_cast<char>(found->second);
    }
    return out;
}
