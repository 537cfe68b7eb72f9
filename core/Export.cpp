#include "core/Export.h"

#include "core/Errors.h"
#include "core/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kFlushAt = 1 << 20;

// Collects the text and hands it to the file in large pieces; without a file it only collects.
class ExportBuffer {
public:
    ExportBuffer(int fd, std::string target) : m_fd(fd), m_target(std::move(target)) {
        m_bytes.reserve(m_fd >= 0 ? kFlushAt + 4096 : 0);
    }

    std::string& bytes() { return m_bytes; }
    void put(std::string_view text) { m_bytes.append(text); }
    void put(char c) { m_bytes.push_back(c); }

    void flushIfFull() {
        if (m_fd >= 0 && m_bytes.size() >= kFlushAt)
            flush();
    }
    void flush() {
        std::size_t done = 0;
        while (done < m_bytes.size()) {
            const ssize_t n = ::write(m_fd, m_bytes.data() + done, m_bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw IoError::fromErrno(errno, m_target);
            }
            done += static_cast<std::size_t>(n);
        }
        m_bytes.clear();
    }

private:
    int m_fd;
    std::string m_target;
    std::string m_bytes;
};

enum class Escape { None, Html };

// Appends a list text as UTF-8: a single-byte set's characters converted, bytes of a UTF-8
// list that are no UTF-8 (a file read under a chosen set) as U+FFFD, so every export is UTF-8.
void putText(std::string& out, std::string_view text, const TextCharset& charset, Escape escape) {
    std::size_t plain = 0; // start of the run of bytes copied as they are
    std::size_t i = 0;
    const auto flushPlain = [&] { out.append(text.data() + plain, i - plain); };
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (escape == Escape::Html && (byte == '&' || byte == '<' || byte == '>')) {
                flushPlain();
                out.append(byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&gt;");
                plain = ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (charset.isUtf8()) {
            std::size_t next = i;
            if (nextUtf8Character(text, next)) {
                i = next;
                continue;
            }
            flushPlain();
            out.append("\xEF\xBF\xBD");
            plain = ++i;
            continue;
        }
        flushPlain();
        appendUtf8(out, charset.character(byte));
        plain = ++i;
    }
    flushPlain();
}

// The line without the blanks at its ends, which players drop.
std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// A line that would show nothing: players read it as the end of the cue, or drop it.
bool isBlank(std::string_view line) {
    return trimmed(line).empty();
}

std::int64_t millisecondsOf(double seconds) {
    const double milliseconds = std::nearbyint(seconds * 1000.0);
    if (!(milliseconds > 0)) // also NaN
        return 0;
    return static_cast<std::int64_t>(std::min(milliseconds, 1e15));
}

void putNumber(std::string& out, std::int64_t value, int width) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto size = static_cast<int>(end - digits);
    if (size < width)
        out.append(static_cast<std::size_t>(width - size), '0');
    out.append(digits, end);
}

// HH:MM:SS,mmm with `separator` before the milliseconds; hours take more digits past 99.
void putClockTime(std::string& out, std::int64_t milliseconds, char separator) {
    const std::int64_t seconds = milliseconds / 1000;
    putNumber(out, seconds / 3600, 2);
    out.push_back(':');
    putNumber(out, seconds / 60 % 60, 2);
    out.push_back(':');
    putNumber(out, seconds % 60, 2);
    out.push_back(separator);
    putNumber(out, milliseconds % 1000, 3);
}

void putAssTime(std::string& out, std::int64_t centiseconds) {
    const std::int64_t seconds = centiseconds / 100;
    putNumber(out, seconds / 3600, 1);
    out.push_back(':');
    putNumber(out, seconds / 60 % 60, 2);
    out.push_back(':');
    putNumber(out, seconds % 60, 2);
    out.push_back('.');
    putNumber(out, centiseconds % 100, 2);
}

bool showsText(const SubtitleEntry& entry) {
    return !isBlank(entry.firstLine) || !isBlank(entry.secondLine);
}

// The entry's lines that show something, each followed by `lineEnd`.
void putLines(ExportBuffer& out, const SubtitleEntry& entry, const TextCharset& charset,
              Escape escape, std::string_view lineEnd) {
    for (const ByteString* line : {&entry.firstLine, &entry.secondLine}) {
        if (isBlank(*line))
            continue;
        putText(out.bytes(), trimmed(*line), charset, escape);
        out.put(lineEnd);
    }
}

void writeSubRip(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    std::int64_t number = 0;
    for (const SubtitleEntry& entry : list) {
        if (!showsText(entry))
            continue;
        putNumber(out.bytes(), ++number, 1);
        out.put("\r\n");
        putClockTime(out.bytes(), millisecondsOf(entry.startSeconds), ',');
        out.put(" --> ");
        putClockTime(out.bytes(), millisecondsOf(entry.finishSeconds), ',');
        out.put("\r\n");
        putLines(out, entry, charset, Escape::None, "\r\n");
        out.put("\r\n");
        out.flushIfFull();
    }
}

void writeWebVtt(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    out.put("WEBVTT\n\n");
    for (const SubtitleEntry& entry : list) {
        if (!showsText(entry))
            continue;
        putClockTime(out.bytes(), millisecondsOf(entry.startSeconds), '.');
        out.put(" --> ");
        putClockTime(out.bytes(), millisecondsOf(entry.finishSeconds), '.');
        out.put('\n');
        putLines(out, entry, charset, Escape::Html, "\n");
        out.put('\n');
        out.flushIfFull();
    }
}

// White sans-serif text on an opaque black box, centred near the bottom, as on the caption
// strips; 12 of 288 lines is the strips' 13 px over the player's 313.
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
    "Style: Default,Sans,12,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
    "3,1,0,2,10,10,12,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// 99:59:59.99, the last time an import can take back.
constexpr std::int64_t kLastCentisecond = 100LL * 3600 * 100 - 1;

struct Interval {
    std::int64_t start;
    std::int64_t finish;
};

// Rounds to centiseconds. Rounding every time the same way keeps the order of any two times, so
// no entry comes to overlap its neighbour or to end before it starts; an entry that rounding
// would shrink to nothing gets one centisecond where a neighbour leaves room for it.
std::vector<Interval> centisecondTimes(const EntryList& list) {
    std::vector<Interval> exact;
    std::vector<Interval> times;
    exact.reserve(static_cast<std::size_t>(list.count()));
    times.reserve(exact.capacity());
    const auto round = [](std::int64_t ms) { return std::min((ms + 5) / 10, kLastCentisecond); };
    for (const SubtitleEntry& entry : list) {
        const Interval ms{millisecondsOf(entry.startSeconds), millisecondsOf(entry.finishSeconds)};
        exact.push_back(ms);
        times.push_back({round(ms.start), round(ms.finish)});
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
        Interval& t = times[i];
        if (t.start != t.finish || exact[i].start >= exact[i].finish)
            continue;
        const bool roomAfter = i + 1 == times.size() || t.finish + 1 <= times[i + 1].start;
        const bool roomBefore = i == 0 || t.start - 1 >= times[i - 1].finish;
        if (roomAfter && t.finish < kLastCentisecond)
            ++t.finish;
        else if (roomBefore && t.start > 0)
            --t.start;
    }
    return times;
}

void writeAdvancedSubStation(const EntryList& list, const TextCharset& charset, ExportBuffer& out) {
    out.put(kAssHeader);
    const std::vector<Interval> times = centisecondTimes(list);
    std::size_t i = 0;
    for (const SubtitleEntry& entry : list) {
        if (!showsText(entry)) {
            ++i;
            continue;
        }
        out.put("Dialogue: 0,");
        putAssTime(out.bytes(), times[i].start);
        out.put(',');
        putAssTime(out.bytes(), times[i].finish);
        out.put(",Default,,0,0,0,,");
        const bool first = !isBlank(entry.firstLine);
        const bool second = !isBlank(entry.secondLine);
        if (first)
            putText(out.bytes(), trimmed(entry.firstLine), charset, Escape::None);
        if (first && second)
            out.put("\\N");
        if (second)
            putText(out.bytes(), trimmed(entry.secondLine), charset, Escape::None);
        out.put('\n');
        out.flushIfFull();
        ++i;
    }
}

void writeExport(const EntryList& list, const TextCharset& charset, ExportFormat format,
                 ExportBuffer& out) {
    switch (format) {
    case ExportFormat::SubRip:
        return writeSubRip(list, charset, out);
    case ExportFormat::WebVtt:
        return writeWebVtt(list, charset, out);
    case ExportFormat::AdvancedSubStation:
        return writeAdvancedSubStation(list, charset, out);
    }
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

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

ExportTarget exportTarget(std::string fileName, ExportFormat chosen) {
    const std::size_t slash = fileName.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot <= base) {
        fileName += extensionOf(chosen);
        return {std::move(fileName), chosen};
    }
    std::string extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), lowerAscii);
    for (const ExportFormat format :
         {ExportFormat::SubRip, ExportFormat::WebVtt, ExportFormat::AdvancedSubStation}) {
        if (extension == extensionOf(format))
            return {std::move(fileName), format};
    }
    return {std::move(fileName), chosen};
}

void exportSubtitleFile(const EntryList& list, const TextCharset& charset,
                        const std::string& fileName, ExportFormat format, TempFiles tempFiles) {
    saveFile(
        fileName,
        [&](int fd) {
            ExportBuffer out(fd, fileName);
            writeExport(list, charset, format, out);
            out.flush();
        },
        tempFiles);
}

std::string exportedText(const EntryList& list, const TextCharset& charset, ExportFormat format) {
    ExportBuffer out(-1, {});
    writeExport(list, charset, format, out);
    return std::move(out.bytes());
}
