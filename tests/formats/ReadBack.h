#pragma once

#include "core/EntryList.h"
#include "core/TextCharset.h"
#include "tests/support/RequireProgram.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// One cue as a player shows it: times in milliseconds, lines joined by "\n".
struct Cue {
    std::int64_t start = 0;
    std::int64_t finish = 0;
    std::string text;

    friend bool operator==(const Cue&, const Cue&) = default;
};

inline void PrintTo(const Cue& cue, std::ostream* out) {
    *out << '{' << cue.start << "-" << cue.finish << " \"" << cue.text << "\"}";
}

// The cues an exported list should give: the entries that show text, their lines in UTF-8
// without the blanks at their ends.
inline std::vector<Cue> expectedCues(const EntryList& list, const TextCharset& charset) {
    std::vector<Cue> cues;
    for (const SubtitleEntry& entry : list) {
        std::string text;
        for (const ByteString* line : {&entry.firstLine, &entry.secondLine}) {
            const std::string_view bytes = *line;
            const std::size_t first = bytes.find_first_not_of(" \t");
            if (first == std::string_view::npos)
                continue;
            const std::size_t last = bytes.find_last_not_of(" \t");
            text +=
                (text.empty() ? "" : "\n") + charset.toUtf8(bytes.substr(first, last - first + 1));
        }
        if (!text.empty())
            cues.push_back({std::llround(entry.startSeconds * 1000),
                            std::llround(entry.finishSeconds * 1000), text});
    }
    return cues;
}

inline std::int64_t srtMilliseconds(const std::string& time) {
    int h = 0, m = 0, s = 0, ms = 0;
    std::sscanf(time.c_str(), "%d:%d:%d,%d", &h, &m, &s, &ms);
    return ((static_cast<std::int64_t>(h) * 60 + m) * 60 + s) * 1000 + ms;
}

// ASS text as a reader of ASS takes it: \{ and \} are braces, and a word joiner after a backslash
// only keeps it from starting an escape. ffmpeg's and mpv's plain text keep these as they stand.
inline std::string assUnescaped(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '{' || text[i + 1] == '}')) {
            out += text[++i];
            continue;
        }
        out += text[i];
        if (text[i] == '\\' && text.compare(i + 1, 3, "\xE2\x81\xA0") == 0)
            i += 3;
    }
    return out;
}

inline bool isAss(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".ass") == 0;
}

// What the ffmpeg program reads from a subtitle file, as plain text.
inline std::vector<Cue> ffmpegCues(const std::string& file) {
    const ProgramRun run =
        runProgram({"ffmpeg", "-v", "error", "-i", file, "-c:s", "text", "-f", "srt", "-"});
    EXPECT_EQ(run.status, 0) << "ffmpeg could not read " << file;
    std::vector<Cue> cues;
    std::istringstream in(run.out);
    std::string line;
    enum { Number, Time, Text } expect = Number;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (expect == Number) {
            expect = line.empty() ? Number : Time;
        } else if (expect == Time) {
            const auto arrow = line.find(" --> ");
            cues.push_back({srtMilliseconds(line.substr(0, arrow)),
                            srtMilliseconds(line.substr(arrow + 5)),
                            {}});
            expect = Text;
        } else if (line.empty()) {
            expect = Number;
        } else {
            std::string& text = cues.back().text;
            text += (text.empty() ? "" : "\n") + (isAss(file) ? assUnescaped(line) : line);
        }
    }
    return cues;
}

// The texts mpv shows at each time, read from its sub-text property after an exact seek in a
// silent clip that ffmpeg makes for it; line breaks as "\n".
inline std::vector<std::string> mpvTextsAt(const std::string& subtitles,
                                           const std::vector<double>& seconds,
                                           const TempFolder& dir) {
    double last = 0;
    std::ofstream times(dir.file("probe-times"));
    for (const double t : seconds) {
        times << t << '\n';
        last = std::max(last, t);
    }
    times.close();
    // A hundred samples a second are enough for exact seeks and cost little for a long clip.
    const std::string clip = dir.file("silence.wav");
    EXPECT_EQ(
        runProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=100:cl=mono",
                    "-t", std::to_string(std::ceil(last) + 10), "-c:a", "pcm_u8", clip})
            .status,
        0);
    std::ofstream(dir.file("probe.lua")) << R"(
local times = {}
for line in io.lines(mp.get_opt("probe-times")) do table.insert(times, tonumber(line)) end
local i = 0
local function seekNext()
    i = i + 1
    if i > #times then mp.command("quit") return end
    mp.commandv("seek", string.format("%.3f", times[i]), "absolute+exact")
end
mp.register_event("playback-restart", function()
    if i > 0 then
        local text = mp.get_property("sub-text") or ""
        io.stdout:write((text:gsub("\n", "\\n")) .. "\n")
    end
    seekNext()
end)
)";
    const ProgramRun run =
        runProgram({"mpv", "--no-config", "--really-quiet", "--vo=null", "--ao=null",
                    "--audio-samplerate=8000", "--pause", "--sub-file=" + subtitles,
                    "--script=" + dir.file("probe.lua"),
                    "--script-opts=probe-times=" + dir.file("probe-times"), clip});
    EXPECT_EQ(run.status, 0) << "mpv could not play " << subtitles;
    std::vector<std::string> texts;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += line[i];
            }
        }
        texts.push_back(isAss(subtitles) ? assUnescaped(text) : text);
    }
    return texts;
}

// FFmpeg's readers keep the first 4 KiB of a line: the joined lines of a broken file can be
// longer.
inline bool longestLineFits(const std::string& text) {
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > 4000)
            return false;
    return text.size() - start <= 4000;
}

// Checks that ffmpeg and mpv read `file` as `expected`; ffmpeg's times within `tolerance`.
inline void expectReadBack(const std::string& file, const std::vector<Cue>& expected,
                           std::int64_t tolerance, const TempFolder& dir) {
    const std::vector<Cue> read = ffmpegCues(file);
    ASSERT_EQ(read.size(), expected.size()) << "ffmpeg read another number of cues";
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "ffmpeg, cue " << i);
        if (!longestLineFits(expected[i].text))
            continue;
        EXPECT_EQ(read[i].text, expected[i].text);
        EXPECT_LE(std::abs(read[i].start - expected[i].start), tolerance);
        EXPECT_LE(std::abs(read[i].finish - expected[i].finish), tolerance);
    }
    // mpv shows every cue that covers the time, so only times under one cue alone are asked.
    std::vector<double> times;
    std::vector<std::size_t> asked;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Cue& cue = expected[i];
        // mpv's sub-text gives the first 500 bytes of a cue's text.
        if (cue.finish - cue.start < 30 + 2 * tolerance || cue.text.size() > 500)
            continue;
        const std::int64_t middle = (cue.start + cue.finish) / 2;
        bool alone = true;
        for (std::size_t j = 0; j < expected.size() && alone; ++j)
            alone = j == i || !(expected[j].start - tolerance <= middle &&
                                middle < expected[j].finish + tolerance);
        if (!alone)
            continue;
        times.push_back(static_cast<double>(middle) / 1000);
        asked.push_back(i);
    }
    const std::vector<std::string> shown = mpvTextsAt(file, times, dir);
    ASSERT_EQ(shown.size(), times.size()) << "mpv answered another number of times";
    for (std::size_t k = 0; k < asked.size(); ++k)
        EXPECT_EQ(shown[k], expected[asked[k]].text) << "mpv at " << times[k] << " s";
}

// Where libass draws white ink into a grey frame of `width` x `height`, at the start of an ASS
// file, as ffmpeg's subtitles filter renders it: the box of the pixels that are nearly white.
struct Ink {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline void PrintTo(const Ink& ink, std::ostream* out) {
    *out << ink.width() << 'x' << ink.height() << '+' << ink.left << '+' << ink.top;
}

inline Ink assInk(const std::string& assFile, int width, int height) {
    const std::string size = std::to_string(width) + 'x' + std::to_string(height);
    const ProgramRun run =
        runProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=gray:s=" + size + ":d=1",
                    "-vf", "subtitles=filename='" + assFile + "'", "-frames:v", "1", "-f",
                    "rawvideo", "-pix_fmt", "gray", "-"});
    EXPECT_EQ(run.status, 0) << "ffmpeg could not draw " << assFile;
    EXPECT_EQ(run.out.size(), static_cast<std::size_t>(width) * height) << "a frame of " << size;
    Ink ink{width, height, -1, -1};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + x;
            if (at < run.out.size() && static_cast<unsigned char>(run.out[at]) > 200) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink.empty() ? Ink{} : ink;
}
