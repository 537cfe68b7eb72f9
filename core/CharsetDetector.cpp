/*
 * Decides how text bytes are to be read, from the bytes themselves and two hints taken from the
 * environment. Lines go through feed() one by one, which keeps three things: whether all were
 * valid UTF-8, which high bytes occurred, and a sample for uchardet. result() then weighs these
 * against the fallback without changing them, so it answers for the lines fed up to that call.
 */
#include "core/CharsetDetector.h"

#include "core/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <uchardet.h>

namespace {

constexpr std::size_t kSampleLimit = 1 << 20;

} // namespace

// Compares just the high bytes that occurred in the text. Byte 0xE1 is á in both ISO-8859-2 and
// WINDOWS-1250, but 0xB9 is š in the first and ą in the second, so a text with 0xB9 stays
// ISO-8859-2.
std::optional<TextCharset> CharsetDetector::windowsCousin(const TextCharset& iso) const {
    static constexpr std::pair<const char*, const char*> cousins[] = {
        {"ISO-8859-2", "WINDOWS-1250"},  {"ISO-8859-5", "WINDOWS-1251"},
        {"ISO-8859-7", "WINDOWS-1253"},  {"ISO-8859-9", "WINDOWS-1254"},
        {"ISO-8859-13", "WINDOWS-1257"}, {"ISO-8859-15", "WINDOWS-1252"},
    };
    for (const auto& [isoName, windowsName] : cousins) {
        if (iso.name() != isoName)
            continue;
        const std::optional<TextCharset> windows = TextCharset::named(windowsName);
        if (!windows)
            return std::nullopt;
        for (unsigned byte = 0x80; byte < 0x100; ++byte) {
            if (m_highBytes.test(byte - 0x80) &&
                iso.character(static_cast<unsigned char>(byte)) !=
                    windows->character(static_cast<unsigned char>(byte)))
                return std::nullopt;
        }
        return windows;
    }
    return std::nullopt;
}

CharsetFallback CharsetFallback::fromEnvironment() {
    CharsetFallback fallback;
    // A name that iconv doesn't know leaves `chosen` empty, and detection goes on as if the
    // variable were unset.
    if (const char* chosen = std::getenv("VANTREL_CHARSET"); chosen && *chosen)
        fallback.chosen = TextCharset::named(chosen);
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    fallback.language =
        TextCharset::named(codePageOfLanguage(locale)).value_or(TextCharset::utf8());
    return fallback;
}

// The fallback is held by reference, so it must outlive the detector.
CharsetDetector::CharsetDetector(const CharsetFallback& fallback) : m_fallback(fallback) {}

void CharsetDetector::feed(std::string_view line) {
    // Most lines are ASCII. The OR of all their bytes, a loop without a branch that the compiler
    // vectorises, tells so at a fraction of the cost of marking byte by byte; only the other
    // lines have their high bytes marked.
    unsigned char allBits = 0;
    for (const char c : line)
        allBits |= static_cast<unsigned char>(c);
    if (allBits < 0x80)
        return;
    for (const char c : line) {
        if (const auto byte = static_cast<unsigned char>(c); byte >= 0x80)
            m_highBytes.set(byte - 0x80);
    }
    // Each line is checked alone, so a caller must not split a multi-byte character between two
    // calls.
    if (m_utf8 && !isValidUtf8(line))
        m_utf8 = false;
    // The size is tested before a whole line is added, so the last one may take the sample past
    // the limit. High bytes are still marked after that, which windowsCousin() relies on.
    if (m_sample.size() < kSampleLimit) {
        m_sample.append(line);
        m_sample += '\n';
    }
}

TextCharset CharsetDetector::result() const {
    if (m_utf8)
        return TextCharset::utf8();
    if (m_fallback.chosen)
        return *m_fallback.chosen;
    if (const uchardet_t detector = ::uchardet_new()) {
        std::string answer;
        // On failure the answer stays empty and the language's code page decides.
        if (::uchardet_handle_data(detector, m_sample.data(), m_sample.size()) == 0) {
            ::uchardet_data_end(detector);
            answer = upperCaseName(::uchardet_get_charset(detector));
        }
        ::uchardet_delete(detector);
        if (answer == "ISO-8859-1")
            answer = "WINDOWS-1252";
        // The text has already failed as UTF-8 and so holds bytes above ASCII, which rules out
        // both of these answers.
        if (answer != "UTF-8" && answer != "ASCII" && !answer.empty()) {
            if (std::optional<TextCharset> set = TextCharset::named(answer))
                return windowsCousin(*set).value_or(*set);
        }
    }
    return m_fallback.language;
}

std::string codePageOfLanguage(std::string_view locale) {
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
    // Without this test an empty language would search for a lone blank and match the first row,
    // and "u" would match the end of "hu ".
    if (language.size() == 2) {
        const std::string code = std::string(language) + ' ';
        for (const Page& page : pages) {
            if (std::string_view(page.languages).find(code) != std::string_view::npos)
                return page.name;
        }
    }
    return "WINDOWS-1252";
}
