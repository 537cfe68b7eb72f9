/*
 * Tells which characters a list's bytes stand for and converts them to and from UTF-8. named()
 * asks iconv about all 256 bytes once and keeps the answers in a Table that later requests for the
 * same name share; a TextCharset without a Table is UTF-8. Lines go through feed(), which checks
 * them and collects a sample, and result() then settles on a set, so it belongs after the last
 * line. The cache in named() is shared by all threads and guarded by a mutex.
 */
#include "core/Charset.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>
#include <uchardet.h>
#include <utility>
#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kSampleLimit = 1 << 20;

// Decodes one well-formed UTF-8 sequence at `pos`, moving past it; nothing when it is malformed.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& pos) {
    // Needs `pos` below text.size(). On failure `pos` stays where it was, so the caller decides
    // how far to skip.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t c;
    // The smallest value that needs this many bytes. A lower one is an overlong form, such as C0
    // AF, which would give 0x2F.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte (80 to BF) or a byte from F8 up cannot start a sequence.
        return std::nullopt;
    }
    if (pos + length > text.size())
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return std::nullopt;
        // Each further byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    pos += length;
    return c;
}

bool hasByteAboveAscii(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string upper(std::string_view name) {
    std::string result(name);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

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
    const std::string wanted = upper(name);
    if (wanted == "UTF-8" || wanted == "UTF8")
        return utf8();
    if (wanted.empty()) // iconv would take the locale's set
        return std::nullopt;
    // Tables are built once per set and shared by every list that uses it.
    static std::mutex mutex;
    // Keyed by the upper-case name. A null table records a name that gave no usable set, so iconv
    // is not asked again.
    static std::map<std::string, std::shared_ptr<const Table>> built;
    // Held while a table is built too, so two threads asking for the same set do not both build
    // it.
    const std::lock_guard lock(mutex);
    if (const auto known = built.find(wanted); known != built.end())
        return known->second ? std::optional(TextCharset(wanted, known->second)) : std::nullopt;

    std::shared_ptr<Table> table;
    // The LE form writes no byte order mark, so one character is exactly one four-byte unit.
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
            // Saved here because the next iconv call can overwrite it.
            const int err = errno;
            // Sets that combine characters hand one out only when told the input has ended.
            ::iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
            const std::size_t produced = (sizeof out - outLeft) / 4;
            // Stays so for a byte the set leaves unassigned and for one that yields several
            // characters.
            char32_t c = kReplacement;
            if (rc == static_cast<std::size_t>(-1) && err == EINVAL)
                table.reset(); // a byte that starts a longer sequence: no single-byte set
            else if (rc != static_cast<std::size_t>(-1) && produced == 1)
                c = out[0];
            // Time lines and numbers are ASCII: a set that reads ASCII otherwise is of no use.
            if (table && b < 0x80 && c != static_cast<char32_t>(b))
                table.reset();
            if (table) {
                table->characters[static_cast<std::size_t>(b)] = c;
                // Unassigned bytes are left out, so fromUtf8() cannot turn U+FFFD into one of
                // them.
                if (b >= 0x80 && c != kReplacement)
                    table->bytes.emplace_back(c, static_cast<unsigned char>(b));
            }
        }
        ::iconv_close(cd);
        // Sorted by character, then by byte: the binary search in fromUtf8() depends on it.
        if (table)
            std::sort(table->bytes.begin(), table->bytes.end());
    }
    built[wanted] = table;
    if (!table)
        return std::nullopt;
    return TextCharset(wanted, std::move(table));
}

char32_t TextCharset::character(unsigned char byte) const {
    // Without a table this is UTF-8, where a byte from 80 up is only part of a character.
    return m_table ? m_table->characters[byte] : (byte < 0x80 ? byte : kReplacement);
}

std::string TextCharset::toUtf8(std::string_view bytes) const {
    if (!m_table) {
        if (isValidUtf8(bytes))
            return std::string(bytes);
        std::string out;
        // Malformed bytes are replaced one at a time: E2 82 41 gives two U+FFFD and then "A",
        // because nextCharacter() leaves `pos` at the byte where it failed.
        for (std::size_t pos = 0; pos < bytes.size();) {
            const std::optional<char32_t> c = nextCharacter(bytes, pos);
            appendUtf8(out, c.value_or(kReplacement));
            if (!c)
                ++pos;
        }
        return out;
    }
    std::string out;
    // Only a starting size, since characters above ASCII take two bytes or more.
    out.reserve(bytes.size());
    for (const char b : bytes)
        appendUtf8(out, m_table->characters[static_cast<unsigned char>(b)]);
    return out;
}

std::optional<std::string> TextCharset::fromUtf8(std::string_view text) const {
    if (!m_table)
        return isValidUtf8(text) ? std::optional(std::string(text)) : std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::optional<char32_t> c = nextCharacter(text, pos);
        if (!c)
            return std::nullopt;
        // named() accepts only sets that keep ASCII, so these characters need no lookup, and
        // `bytes` does not list them.
        if (*c < 0x80) {
            out += static_cast<char>(*c);
            continue;
        }
        const auto& bytes = m_table->bytes;
        // Byte 0 sorts before every listed byte, so the search lands on the first pair for this
        // character. If two bytes stand for it, the lower one is used.
        const auto found =
            std::lower_bound(bytes.begin(), bytes.end(), std::pair<char32_t, unsigned char>(*c, 0));
        if (found == bytes.end() || found->first != *c)
            return std::nullopt;
        out += static_cast<char>(found->second);
    }
    return out;
}

// Does not check `c`: surrogates and values past U+10FFFF must be kept out by the caller. U+20AC
// takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t pos = 0; pos < bytes.size();) {
        // Steps over ASCII without the cost of decoding it.
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (!nextCharacter(bytes, pos))
            return false;
    }
    return true;
}

CharsetDetector::CharsetDetector() = default;
CharsetDetector::~CharsetDetector() = default;

void CharsetDetector::feed(std::string_view line) {
    // Pure ASCII reads alike in every set that named() accepts, so it says nothing about which one
    // this is.
    if (!hasByteAboveAscii(line))
        return;
    // Checking line by line is enough, since no multi-byte sequence contains a line break. One bad
    // line settles it for the whole text.
    if (m_utf8 && !isValidUtf8(line))
        m_utf8 = false;
    // Collected even while the text looks like UTF-8, as a later line may prove otherwise. The
    // size is tested before appending, so the last line can carry the sample past 1 MiB.
    if (m_sample.size() < kSampleLimit) {
        m_sample.append(line);
        m_sample += '\n';
    }
}

TextCharset CharsetDetector::result() const {
    if (m_utf8)
        return TextCharset::utf8();
    // An empty value counts as unset, and a name that gives no set falls through to detection.
    if (const char* chosen = std::getenv("VANTREL_CHARSET"); chosen && *chosen) {
        if (std::optional<TextCharset> set = TextCharset::named(chosen))
            return *set;
    }
    if (const uchardet_t detector = ::uchardet_new()) {
        std::string answer;
        if (::uchardet_handle_data(detector, m_sample.data(), m_sample.size()) == 0) {
            ::uchardet_data_end(detector);
            // Copied now, because the name belongs to the detector, which is deleted below.
            answer = upper(::uchardet_get_charset(detector));
        }
        ::uchardet_delete(detector);
        if (answer == "ISO-8859-1")
            answer = "WINDOWS-1252";
        // feed() has already ruled out UTF-8, and an empty answer means uchardet has no guess. A
        // multi-byte set is refused by named(), so it ends at the user's language as well.
        if (answer != "UTF-8" && answer != "ASCII" && !answer.empty()) {
            if (std::optional<TextCharset> set = TextCharset::named(answer))
                return *set;
        }
    }
    std::string locale;
    // The first non-empty variable wins, in the order of precedence POSIX gives them.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    return TextCharset::named(codePageOfLanguage(locale)).value_or(TextCharset::utf8());
}

std::string codePageOfLanguage(std::string_view locale) {
    // Cuts off country, encoding and modifier: "hu_HU.UTF-8" gives "hu". A name without any of
    // them is taken whole.
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    struct Page {
        const char* languages; // two-letter codes, each followed by a blank
        const char* name;
    };
    static const Page pages[] = {
        {"hu pl cs sk sl hr ro sq bs ", "WINDOWS-1250"},
        {"ru uk be bg sr mk kk ky tg mn ", "WINDOWS-1251"},
        {"el ", "WINDOWS-1253"},
        {"tr az ", "WINDOWS-1254"},
        {"he yi ", "WINDOWS-1255"},
        {"ar fa ur ", "WINDOWS-1256"},
        {"lt lv et ", "WINDOWS-1257"},
        {"vi ", "WINDOWS-1258"},
        {"th ", "WINDOWS-874"},
    };
    // Without this test an empty language would become a lone blank and match the first row. "C",
    // "POSIX" and three-letter codes get the default below.
    if (language.size() == 2) {
        const std::string code = std::string(language) + ' ';
        for (const Page& page : pages) {
            if (std::string_view(page.languages).find(code) != std::string_view::npos)
                return page.name;
        }
    }
    return "WINDOWS-1252";
}
