#include "core/Export.h"

#include "core/Errors.h"
#include "core/Messages.h"
#include "core/SafeSave.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Both the buffer's first capacity and the fill at which flushIfFull() writes it out.
constexpr std::size_t kFlushAt = 1 << 20;

// Collects the text and hands it to the file in large pieces; without a file it only collects.
class ExportBuffer {
public:
    // A negative `fd` means that there is no file. Nothing is flushed on destruction, so whoever
    // writes to a file must end with flush().
    ExportBuffer(int fd, std::string target) : m_fd(fd), m_target(std::move(target)) {
        grow(kFlushAt);
    }

    // Where `size` more bytes can be written; advance() tells how many were.
    char* room(std::size_t size) {
        // The pointer given out holds until the next call that flushes or grows the buffer, so
        // callers finish with it before they ask for more room.
        if (size > static_cast<std::size_t>(m_end - m_next))
            makeRoom(size);
        return m_next;
    }
    void advance(char* to) { m_next = to; }

    void put(std::string_view text) {
        char* at = room(text.size());
        if (!text.empty()) // an empty text may have no address
            std::memcpy(at, text.data(), text.size());
        m_next = at + text.size();
    }
    void put(char c) {
        *room(1) = c;
        ++m_next;
    }

    // The writers call this after each entry. Without a file it does nothing, and the text keeps
    // collecting.
    void flushIfFull() {
        if (m_fd >= 0 && used() >= kFlushAt)
            flush();
    }
    // Needs a file. The buffer keeps its capacity, and its contents count as gone once writeAll()
    // has returned, not if it throws.
    void flush() {
        writeAll(m_fd, {m_buffer.get(), used()}, m_target);
        m_next = m_buffer.get();
    }
    // What has collected since the last flush, which is the whole text when there is no file.
    std::string text() const { return {m_buffer.get(), used()}; }

private:
    std::size_t used() const { return static_cast<std::size_t>(m_next - m_buffer.get()); }
    // With a file the buffer is emptied first, so it grows just for a single piece larger than all
    // of it. Without one it at least doubles: a full 1 MiB that needs 10 more bytes becomes 2 MiB,
    // which keeps the total copying in proportion to the text.
    void makeRoom(std::size_t size) {
        if (m_fd >= 0)
            flush();
        if (size > static_cast<std::size_t>(m_end - m_next))
            grow(std::max(2 * static_cast<std::size_t>(m_end - m_buffer.get()), used() + size));
    }
    void grow(std::size_t capacity) {
        auto bigger = std::make_unique<char[]>(capacity);
        // Measured before m_buffer is replaced, because used() counts from the old block. The
        // first call has no block yet and nothing to carry over.
        const std::size_t size = m_buffer ? used() : 0;
        if (size > 0)
            std::memcpy(bigger.get(), m_buffer.get(), size);
        m_buffer = std::move(bigger);
        m_next = m_buffer.get() + size;
        m_end = m_buffer.get() + capacity;
    }

    int m_fd;
    std::string m_target;
    std::unique_ptr<char[]> m_buffer;
    char* m_next = nullptr;
    char* m_end = nullptr;
};

enum class Escape { None, Html, Ass };

// Bytes that a run of plain text stops at: above ASCII, and those that WebVTT or ASS escapes.
struct StopBytes {
    bool none[256] = {};
    bool html[256] = {};
    bool ass[256] = {};
    constexpr StopBytes() {
        for (int b = 0x80; b < 256; ++b)
            none[b] = html[b] = ass[b] = true;
        html[static_cast<unsigned char>('&')] = true;
        html[static_cast<unsigned char>('<')] = true;
        html[static_cast<unsigned char>('>')] = true;
        ass[static_cast<unsigned char>('{')] = true;
        ass[static_cast<unsigned char>('}')] = true;
        ass[static_cast<unsigned char>('\\')] = true;
    }
};
constexpr StopBytes kStopBytes;

// What an ASS reader draws as the byte itself: a brace escaped, and a backslash followed by a
// word joiner (U+2060, drawn as nothing), so that what follows it is no escape such as \N.
std::string_view assEscape(unsigned char byte) {
    return byte == '{' ? "\\{" : byte == '}' ? "\\}" : "\\\xE2\x81\xA0";
}

// Appends a list text as UTF-8: a single-byte set's characters converted, bytes of a UTF-8
// list that are no UTF-8 (a file read under a chosen set) as U+FFFD, so every export is UTF-8.
void putText(ExportBuffer& out, std::string_view text, const TextCharset& charset, Escape escape) {
    const bool* stops = escape == Escape::Html  ? kStopBytes.html
                        : escape == Escape::Ass ? kStopBytes.ass
                                                : kStopBytes.none;
    std::size_t i = 0;
    std::string converted;
    while (i < text.size()) {
        std::size_t plain = i;
        if (escape == Escape::None) {
            // ASCII eight bytes at a time: most texts are nothing else.
            for (std::uint64_t word; plain + 8 <= text.size(); plain += 8) {
                std::memcpy(&word, text.data() + plain, 8);
                if (word & 0x8080808080808080u)
                    break;
            }
        }
        while (plain < text.size() && !stops[static_cast<unsigned char>(text[plain])])
            ++plain;
        out.put(text.substr(i, plain - i));
        if (plain == text.size())
            break;
        i = plain;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (escape == Escape::Ass)
                out.put(assEscape(byte));
            else
                out.put(byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&gt;");
            ++i;
        } else {
            converted.clear();
            appendUtf8(converted, charset.next(text, i));
            out.put(converted);
        }
    }
}

bool isBlankByte(char c) {
    return c == ' ' || c == '\t';
}

// Rounds to the nearest millisecond, so 1.2346 s gives 1235. Negative times become 0, and the cap
// keeps even an infinite time within what the cast can hold.
std::int64_t millisecondsOf(double seconds) {
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    // Written as a negation because every comparison with NaN is false.
    if (!(milliseconds > 0)) // also NaN
        return 0;
    return static_cast<std::int64_t>(std::min(milliseconds, 1e15));
}

// Writes `value` with at least `width` digits at `at`; returns the end.
char* putNumber(char* at, std::int64_t value, int width) {
    // The quick path for up to three digits. `value` must not be negative, here or below. With
    // width 2, 7 gives 07 and 123 stays 123; the caller has made sure of the room.
    if (value < 1000 && width <= 3) {
        const auto v = static_cast<unsigned>(value);
        const int digits = std::max(width, v >= 100 ? 3 : v >= 10 ? 2 : 1);
        if (digits == 3)
            *at++ = static_cast<char>('0' + v / 100);
        if (digits >= 2)
            *at++ = static_cast<char>('0' + v / 10 % 10);
        *at++ = static_cast<char>('0' + v % 10);
        return at;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // Pads with zeros up to `width`; a longer number is written in full.
    for (auto size = static_cast<int>(end - digits); size < width; ++size)
        *at++ = '0';
    std::memcpy(at, digits, static_cast<std::size_t>(end - digits));
    return at + (end - digits);
}

// Enough for any 64-bit number, which takes at most 20 characters with its sign.
constexpr std::size_t kLongestNumber = 24;

void putNumber(ExportBuffer& out, std::int64_t value) {
    out.advance(putNumber(out.room(kLongestNumber), value, 1));
}

// HH:MM:SS,mmm with `separator` before the milliseconds; hours take more digits past 99.
void putClockTime(ExportBuffer& out, std::int64_t milliseconds, char separator) {
    // The hours may take a whole number's room; the other 10 bytes are for :MM:SS,mmm.
    char* at = out.room(kLongestNumber + 10);
    // This path writes exactly two digits of hours, so it relies on kLastMillisecond lying below
    // 100 hours. For example, 3723004 ms is 3723 s and 4 ms, written 01:02:03,004.
    if (milliseconds <= kLastMillisecond) {
        // The usual case in one go, on 32-bit numbers.
        const auto ms = static_cast<std::uint32_t>(milliseconds);
        const std::uint32_t seconds = ms / 1000;
        const std::uint32_t fields[] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
        for (const std::uint32_t field : fields) {
            *at++ = static_cast<char>('0' + field / 10);
            *at++ = static_cast<char>('0' + field % 10);
            *at++ = ':';
        }
        // Replaces the colon that the loop left after the seconds.
        at[-1] = separator;
        const std::uint32_t rest = ms % 1000;
        at[0] = static_cast<char>('0' + rest / 100);
        at[1] = static_cast<char>('0' + rest / 10 % 10);
        at[2] = static_cast<char>('0' + rest % 10);
        return out.advance(at + 3);
    }
    const std::int64_t seconds = milliseconds / 1000;
    // From 100 hours on: 360000000 ms gives 100:00:00,000.
    at = putNumber(at, seconds / 3600, 2);
    *at++ = ':';
    at = putNumber(at, seconds / 60 % 60, 2);
    *at++ = ':';
    at = putNumber(at, seconds % 60, 2);
    *at++ = separator;
    out.advance(putNumber(at, milliseconds % 1000, 3));
}

// H:MM:SS.cc, the hours in as many digits as they take.
void putAssTime(ExportBuffer& out, std::int64_t centiseconds) {
    // An hour is 360000 centiseconds. 372345 leaves 12345 after one hour, which is 2 minutes, 3
    // seconds and 45, so 1:02:03.45. The 9 bytes are for :MM:SS.cc.
    char* at = putNumber(out.room(kLongestNumber + 9), centiseconds / 360000, 1);
    const auto rest = static_cast<std::uint32_t>(centiseconds % 360000);
    const std::uint32_t fields[] = {rest / 6000, rest / 100 % 60, rest % 100};
    const char separators[] = {':', ':', '.'};
    for (int i = 0; i < 3; ++i) {
        at[0] = separators[i];
        at[1] = static_cast<char>('0' + fields[i] / 10);
        at[2] = static_cast<char>('0' + fields[i] % 10);
        at += 3;
    }
    out.advance(at);
}

// An entry's lines as exported; none when it shows no text.
struct ShownLines {
    // Both views borrow the entry's texts, so the entry must outlive them.
    std::string_view first;
    std::string_view second;

    explicit ShownLines(const SubtitleEntry& entry)
        : first(trimmed(entry.firstLine)), second(trimmed(entry.secondLine)) {}
    bool empty() const { return first.empty() && second.empty(); }
};

// The lines that show something, each followed by `lineEnd`.
void putLines(ExportBuffer& out, const ShownLines& lines, const TextCharset& charset, Escape escape,
              std::string_view lineEnd) {
    for (const std::string_view line : {lines.first, lines.second}) {
        // A blank line would end the entry early for a reader of SubRip or WebVTT, so an entry
        // with just a second line shows that one alone.
        if (line.empty())
            continue;
        putText(out, line, charset, escape);
        out.put(lineEnd);
    }
}

void writeSubRip(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    std::int64_t number = 0;
    for (const SubtitleEntry& entry : list) {
        const ShownLines lines(entry);
        if (lines.empty())
            continue;
        // Counts the entries written, not those in the list, so a blank one leaves no gap: if the
        // second of three is blank, the third gets number 2.
        putNumber(out, ++number);
        out.put("\r\n");
        putClockTime(out, millisecondsOf(entry.startSeconds), ',');
        out.put(" --> ");
        putClockTime(out, millisecondsOf(entry.finishSeconds), ',');
        out.put("\r\n");
        putLines(out, lines, charset, Escape::None, "\r\n");
        // The empty line that closes the entry.
        out.put("\r\n");
        out.flushIfFull();
    }
}

void writeWebVtt(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    out.put("WEBVTT\n\n");
    for (const SubtitleEntry& entry : list) {
        const ShownLines lines(entry);
        if (lines.empty())
            continue;
        // WebVTT puts a dot before the milliseconds where SubRip has a comma.
        putClockTime(out, millisecondsOf(entry.startSeconds), '.');
        out.put(" --> ");
        putClockTime(out, millisecondsOf(entry.finishSeconds), '.');
        out.put('\n');
        // Readers of WebVTT take & and < in a text as the start of markup, hence the escaping.
        putLines(out, lines, charset, Escape::Html, "\n");
        out.put('\n');
        out.flushIfFull();
    }
}

// White sans-serif text on an opaque black box, centred near the bottom, as on the caption
// strips, and as large as they show it: ASS sizes a font by the height of its lines rather than
// of its letters, and libass draws the strips' 13 px letters over the player's 281 px of picture
// at 16 of 288.
constexpr std::string_view kAssHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "WrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Sans,16,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
    "3,1,0,2,10,10,12,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// 9:59:59.99: ASS gives the hours one digit, and readers refuse a time with two or cut it there.
constexpr std::int64_t kLastCentisecond = 10LL * 3600 * 100 - 1;

// Both in centiseconds.
struct Interval {
    std::int64_t start;
    std::int64_t finish;
};

// The entries' times in centiseconds, one after the other. Rounding every time the same way
// keeps the order of any two times, so no entry comes to overlap its neighbour or to end before
// it starts; an entry that rounding would shrink to nothing gets one centisecond where a
// neighbour leaves room for it.
class CentisecondTimes {
public:
    // Reads one entry ahead, because widening an entry depends on where the next one starts. The
    // list must stay unchanged while this exists.
    explicit CentisecondTimes(const EntryList& list) : m_next(list.begin()), m_end(list.end()) {
        if (m_next != m_end)
            m_following = read(*m_next++);
    }

    // The times of the next entry.
    Interval next() {
        // To be called once for each entry of the list, in order. The current entry is taken
        // before m_following is overwritten with the one after it.
        const Exact current = m_following;
        const bool last = m_next == m_end;
        if (!last)
            m_following = read(*m_next++);
        Interval t = current.rounded;
        // An entry from 1.001 to 1.004 s rounds to 100 for both times. If the next one starts at
        // 101 or later, it becomes 100 to 101. If not, but the previous one ended by 99, it
        // becomes 99 to 100. With no room on either side it stays empty.
        if (t.start == t.finish && current.lasts) {
            if ((last || t.finish + 1 <= m_following.rounded.start) && t.finish < kLastCentisecond)
                ++t.finish;
            else if (t.start - 1 >= m_previousFinish && t.start > 0)
                --t.start;
        }
        // The finish as given out, including an added centisecond, so the next entry can't be
        // moved back over it.
        m_previousFinish = t.finish;
        return t;
    }

private:
    struct Exact {
        Interval rounded{};
        bool lasts = false; // whether it finishes after it starts
    };
    static Exact read(const SubtitleEntry& entry) {
        const std::int64_t start = millisecondsOf(entry.startSeconds);
        const std::int64_t finish = millisecondsOf(entry.finishSeconds);
        // Whether the entry lasts is judged in milliseconds, before the coarser rounding can hide
        // it.
        return {{round(start), round(finish)}, start < finish};
    }
    // Halves go up: 1004 ms gives 100 and 1005 gives 101. Later times all become the last
    // centisecond allowed.
    static std::int64_t round(std::int64_t ms) { return std::min((ms + 5) / 10, kLastCentisecond); }

    using Iterator = decltype(std::declval<const EntryList&>().begin());
    Iterator m_next;
    Iterator m_end;
    Exact m_following;
    std::int64_t m_previousFinish = 0;
};

// Whether ASS can write the entry's finish, and so the entry: one that finishes in the last
// centisecond before 10:00:00 is cut to it.
bool fitsAssTime(const SubtitleEntry& entry) {
    return millisecondsOf(entry.finishSeconds) < (kLastCentisecond + 1) * 10;
}

int writeAdvancedSubStation(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    out.put(kAssHeader);
    CentisecondTimes times(list);
    int leftOut = 0;
    for (const SubtitleEntry& entry : list) {
        const Interval t = times.next();
        const ShownLines lines(entry);
        if (lines.empty())
            continue;
        if (!fitsAssTime(entry)) {
            ++leftOut;
            continue;
        }
        out.put("Dialogue: 0,");
        putAssTime(out, t.start);
        out.put(',');
        putAssTime(out, t.finish);
        out.put(",Default,,0,0,0,,");
        if (!lines.first.empty())
            putText(out, lines.first, charset, Escape::Ass);
        if (!lines.first.empty() && !lines.second.empty())
            out.put("\\N");
        if (!lines.second.empty())
            putText(out, lines.second, charset, Escape::Ass);
        out.put('\n');
        out.flushIfFull();
    }
    return leftOut;
}

ExportReport writeExport(const EntryList& list, const TextCharset& charset, ExportFormat format,
                         ExportBuffer& out) {
    switch (format) {
    case ExportFormat::SubRip:
        writeSubRip(list, charset, out);
        break;
    case ExportFormat::WebVtt:
        writeWebVtt(list, charset, out);
        break;
    case ExportFormat::AdvancedSubStation:
        return {.pastLastTime = writeAdvancedSubStation(list, charset, out)};
    }
    return {};
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// Strips spaces and tabs alone. A line of nothing else comes back empty, and the result borrows
// from `line`.
std::string_view trimmed(std::string_view line) {
    std::size_t first = 0;
    std::size_t end = line.size();
    while (first < end && isBlankByte(line[first]))
        ++first;
    while (end > first && isBlankByte(line[end - 1]))
        --end;
    return line.substr(first, end - first);
}

// exportTarget() compares with these after lowering the typed extension, so they must stay in
// lower case and keep their dot.
std::string_view extensionOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::SubRip:
        return ".srt";
    case ExportFormat::WebVtt:
        return ".vtt";
    case ExportFormat::AdvancedSubStation:
        return ".ass";
    }
    return {};
}

// A known extension in the name wins over `chosen`: film.VTT is written as WebVTT even when SubRip
// was chosen. Any other extension, as in film.txt, is kept and `chosen` applies.
ExportTarget exportTarget(std::string fileName, ExportFormat chosen) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= base) {
        // Also reached when the last dot belongs to a folder: /a.b/film becomes /a.b/film.srt for
        // SubRip.
        fileName += extensionOf(chosen);
        return {std::move(fileName), chosen};
    }
    std::string extension = fileName.substr(dot);
    // Lowers a copy, so the file name keeps the case it was typed in.
    std::transform(extension.begin(), extension.end(), extension.begin(), lowerAscii);
    for (const ExportFormat format :
         {ExportFormat::SubRip, ExportFormat::WebVtt, ExportFormat::AdvancedSubStation}) {
        if (extension == extensionOf(format))
            return {std::move(fileName), format};
    }
    return {std::move(fileName), chosen};
}

std::string ExportReport::notice() const {
    if (pastLastTime == 0)
        return {};
    std::string said(messages::kExportPastLastTime);
    said.replace(said.find("%d"), 2, std::to_string(pastLastTime));
    return said;
}

ExportReport exportSubtitleFile(const EntryList& list, const TextCharset& charset,
                                const std::string& fileName, ExportFormat format,
                                TempFiles tempFiles) {
    ExportReport report;
    saveFile(
        fileName,
        [&](int fd) {
            ExportBuffer out(fd, fileName);
            report = writeExport(list, charset, format, out);
            out.flush();
        },
        tempFiles);
    return report;
}

std::string exportedText(const EntryList& list, const TextCharset& charset, ExportFormat format,
                         ExportReport* report) {
    ExportBuffer out(-1, {});
    const ExportReport written = writeExport(list, charset, format, out);
    if (report)
        *report = written;
    return out.text();
}
