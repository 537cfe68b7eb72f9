// Import: each format FFmpeg reads into entries, character sets, tags, joined lines and order,
// the notice, video tracks made by ffmpeg here, and files that must end in a message.
#include "core/Errors.h"
#include "formats/ImportError.h"
#include "formats/SubtitleImport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RequireProgram.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Each entry as "start --> finish | first line | second line".
std::vector<std::string> shown(const ImportedSubtitles& imported) {
    std::vector<std::string> rows;
    // An entry without a second line gives a row that ends in "| ", which is why many expected
    // rows below end in a space.
    for (const SubtitleEntry& e : imported.entries)
        rows.push_back(timeText(e.startDigits) + " --> " + timeText(e.finishDigits) + " | " +
                       std::string(e.firstLine.view()) + " | " + std::string(e.secondLine.view()));
    return rows;
}

// The first line states 25 frames a second, so frames 25 to 50 become 1 to 2 seconds. The bar
// splits lines and {y:i} is an italic tag that must vanish.
const std::string microDvd = "{1}{1}25\n{25}{50}Micro|{y:i}DVD\n{75}{100}two\n{125}{150}three\n";
// SAMI gives starts in milliseconds and no finishes. A block holding just &nbsp; clears the
// screen, so it ends the line before it and must not become an entry.
const std::string sami = "<SAMI><HEAD><TITLE>x</TITLE></HEAD><BODY>\n"
                         "<SYNC Start=1000><P Class=ENCC>Sami<br><i>line</i></P>\n"
                         "<SYNC Start=2000><P Class=ENCC>&nbsp;</P>\n"
                         "<SYNC Start=3000><P Class=ENCC>two and more</P>\n"
                         "<SYNC Start=4000><P Class=ENCC>&nbsp;</P>\n</BODY></SAMI>\n";
// The later line stands first, so entries have to be sorted by start. The other has three lines
// split by \N, of which the third is joined to the second.
const std::string ssa =
    "[Script Info]\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname, Fontsize, "
    "PrimaryColour, SecondaryColour, TertiaryColour, BackColour, Bold, Italic, BorderStyle, "
    "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, AlphaLevel, Encoding\n"
    "Style: Default,Arial,20,16777215,65535,65535,-2147483640,-1,0,1,3,0,2,30,30,30,0,0\n\n"
    "[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: Marked=0,0:00:03.00,0:00:04.50,Default,,0000,0000,0000,,later\n"
    "Dialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,{\\i1}SSA{\\i0} "
    "line\\Nsecond\\Nthird\n";
// Override tags in braces vanish, \h becomes a space, and escaped braces and backslashes come out
// as characters. The second line starts at 10 hours to show that the hour is not held to one
// digit.
const std::string ass =
    "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, "
    "PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, "
    "StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
    "MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,20,&H00FFFFFF,&H000000FF,"
    "&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\an8}{\\c&H00FFFF&}top\\hline\n"
    "Dialogue: 0,10:00:00.00,10:00:01.00,Default,,0,0,0,,a \\{brace\\} \\\\ b\n";

// The text with a byte-order mark, in UTF-16 little-endian.
std::string utf16le(std::u16string_view text) {
    // The two bytes of the mark come first, in the same low-then-high order as the units that
    // follow.
    std::string bytes = "\xFF\xFE";
    // Low byte first: U+0160 gives 60 01. A character outside the basic plane is already two units
    // in the view and needs no extra step.
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace

TEST(Import, ReadsEachFormatIntoPlainLines) {
    // Expected rows hold plain text in start order; entries with the same start keep their order
    // in the file. Numbers such as 311 in the input are not kept. MPL2 counts tenths of a second,
    // so [10][20] is 1 to 2 seconds, and its leading slash marks italics.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
        std::string notice;
    } cases[] = {
        {"numbered.srt",
         "311\r\n00:00:01,000 --> 00:00:02,500\r\n<i>Hello</i> <font color=\"red\">you</font>\r\n"
         "{\\an8}world\r\n\r\n312\r\n00:00:03,000 --> 00:00:04,000\r\none\r\ntwo\r\nthree\r\n\r\n",
         {"00:00:01:000 --> 00:00:02:500 | Hello you | world",
          "00:00:03:000 --> 00:00:04:000 | one | two three"},
         "Entries read: 2. Entries whose lines past the second were joined to the second: 1."},
        {"unnumbered.srt",
         "00:00:05,000 --> 00:00:06,000\nno number\n\n00:00:07,000 --> 00:00:08,000\nsecond\n\n",
         {"00:00:05:000 --> 00:00:06:000 | no number | ",
          "00:00:07:000 --> 00:00:08:000 | second | "},
         "Entries read: 2."},
        {"order.srt",
         "1\n00:00:09,000 --> 00:00:10,000\nlast\n\n2\n00:00:01,000 --> 00:00:02,000\nfirst\n\n"
         "3\n00:00:01,000 --> 00:00:01,500\nsame start, later in the file\n\n",
         {"00:00:01:000 --> 00:00:02:000 | first | ",
          "00:00:01:000 --> 00:00:01:500 | same start, later in the file | ",
          "00:00:09:000 --> 00:00:10:000 | last | "},
         "Entries read: 3."},
        {"a.vtt",
         "WEBVTT\n\nNOTE a comment\n\nintro\n00:01.000 --> 00:02.000 align:start\n"
         "<v Bob>Hi &amp; bye</v> <b>&lt;x&gt;</b>\nline 2\n\n",
         {"00:00:01:000 --> 00:00:02:000 | Hi & bye <x> | line 2"},
         "Entries read: 1."},
        {"a.ssa",
         ssa,
         {"00:00:01:000 --> 00:00:02:000 | SSA line | second third",
          "00:00:03:000 --> 00:00:04:500 | later | "},
         "Entries read: 2. Entries whose lines past the second were joined to the second: 1."},
        {"a.ass",
         ass,
         {"00:00:01:000 --> 00:00:02:500 | top line | ",
          "10:00:00:000 --> 10:00:01:000 | a {brace} \\ b | "},
         "Entries read: 2."},
        {"a.sub",
         microDvd,
         {"00:00:01:000 --> 00:00:02:000 | Micro | DVD", "00:00:03:000 --> 00:00:04:000 | two | ",
          "00:00:05:000 --> 00:00:06:000 | three | "},
         "Entries read: 3."},
        {"viewer.sub",
         "[INFORMATION]\n[TITLE]x\n[END INFORMATION]\n[SUBTITLE]\n00:00:01.00,00:00:02.00\n"
         "Sub[br]Viewer\n\n00:00:03.50,00:00:04.00\nmore\n\n",
         {"00:00:01:000 --> 00:00:02:000 | Sub | Viewer",
          "00:00:03:500 --> 00:00:04:000 | more | "},
         "Entries read: 2."},
        {"a.smi",
         sami,
         {"00:00:01:000 --> 00:00:02:000 | Sami | line",
          "00:00:03:000 --> 00:00:04:000 | two and more | "},
         "Entries read: 2."},
        {"a.mpl",
         "[10][20]MPL2|/second\n[30][40]two\n[50][60]three\n",
         {"00:00:01:000 --> 00:00:02:000 | MPL2 | second", "00:00:03:000 --> 00:00:04:000 | two | ",
          "00:00:05:000 --> 00:00:06:000 | three | "},
         "Entries read: 3."},
        // TMPlayer states no finish: a line lasts as long as it takes to read, at most until the
        // next, and the last one too.
        {"tmplayer.txt",
         "00:00:01:TM line|two\n00:00:03:next\n00:00:07:no end\n",
         {"00:00:01:000 --> 00:00:01:833 | TM line | two",
          "00:00:03:000 --> 00:00:03:833 | next | ", "00:00:07:000 --> 00:00:07:833 | no end | "},
         "Entries read: 3."},
    };
    TempFolder dir;
    // The names differ from row to row, so one folder serves the whole table and no file replaces
    // another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSubtitles imported = importSubtitles(dir.write(c.name, c.bytes));
        // Compares the number of rows and their order as well as their text.
        EXPECT_THAT(shown(imported), ElementsAreArray(c.entries));
        EXPECT_EQ(imported.report.notice(), c.notice);
    }
}

// What other editors write comes in as their players show it: WebVTT's blocks that time nothing,
// HTML's character references, ASS drawings, tags of formats that have no other markup, and lines
// without a finish.
TEST(Import, WhatOtherEditorsWriteComesInAsShown) {
    // A header without a style section; the Dialogue lines name a style that is not defined in the
    // file, and their text must still come in.
    const std::string assHead =
        "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
        "MarginL, MarginR, MarginV, Effect, Text\n";
    // References are resolved once, so &amp;lt; becomes &lt; and not a bracket, while an unknown
    // name such as &nosuch; stays as written. In the drawing case an entry made of shapes alone is
    // dropped and counted, but one with text beside the shapes keeps its text; \pbo0 begins like
    // the drawing tag without being one. In reading.txt, 28 characters last 1.647 s and the short
    // texts 0.833 s, while 100 characters are cut off by the next start at 5 s.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
        std::string notice;
    } cases[] = {
        {"blocks.vtt",
         "WEBVTT - styled\n\nSTYLE\n::cue { color: yellow }\n\nREGION\nid:r width:40%\n\n"
         "NOTE\ntwo lines\nof comment\n\n1\n00:01.000 --> 00:02.000 region:r\n"
         "&eacute;t&eacute; &#233; &hellip; &amp;lt; &lt;b&gt;\n\nNOTE after\n\n"
         "00:03.000 --> 00:04.000\n<c.yellow>two</c>\n\n",
         {"00:00:01:000 --> 00:00:02:000 | \xC3\xA9t\xC3\xA9 \xC3\xA9 \xE2\x80\xA6 &lt; <b> | ",
          "00:00:03:000 --> 00:00:04:000 | two | "},
         "Entries read: 2."},
        {"entities.smi",
         "<SAMI><BODY>\n<SYNC Start=1000><P Class=ENCC>Tom &amp; Jerry &lt;3&gt; "
         "&eacute;t&eacute;<br>&#x41;&#146;s &quot;q&quot; &amp;lt; &nosuch;</P>\n"
         "<SYNC Start=2000><P Class=ENCC>&nbsp;</P>\n"
         "<SYNC Start=3000><P Class=ENCC>up&#10;down</P>\n"
         "<SYNC Start=4000><P Class=ENCC>&nbsp;</P>\n</BODY></SAMI>\n",
         {"00:00:01:000 --> 00:00:02:000 | Tom & Jerry <3> \xC3\xA9t\xC3\xA9 | "
          "A\xE2\x80\x99s \"q\" &lt; &nosuch;",
          "00:00:03:000 --> 00:00:04:000 | up | down"},
         "Entries read: 2."},
        {"drawing.ass",
         assHead + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\p1}m 0 0 l 100 0 100 "
                   "100 0 100{\\p0}\n"
                   "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\pos(10,10)\\p2}m 0 0 "
                   "b 1 1 2 2 3 3{\\p0}Sign\\N{\\pbo0}<kept>\n",
         {"00:00:03:000 --> 00:00:04:000 | Sign | <kept>"},
         "Entries read: 1. Subtitles not taken: 1 (1 that are drawings, not text)."},
        // As Gaupol writes SubViewer 2.
        {"gaupol.sub",
         "[INFORMATION]\n[TITLE]\n[AUTHOR]\n[SOURCE]\n[PRG]\n[FILEPATH]\n[DELAY]0\n[CD TRACK]0\n"
         "[COMMENT]\n[END INFORMATION]\n[SUBTITLE]\n[COLF]&HFFFFFF,[STYLE]no,[SIZE]18,[FONT]Arial\n"
         "00:00:01.00,00:00:02.00\n<i>Sub</i>[br]<b>Viewer</b> <3\n\n",
         {"00:00:01:000 --> 00:00:02:000 | Sub | Viewer <3"},
         "Entries read: 1."},
        {"tags.txt",
         "00:00:01:<i>in</i>|<u>two</u>\n",
         {"00:00:01:000 --> 00:00:01:833 | in | two"},
         "Entries read: 1."},
        // The time the text takes to read, or the next start, whichever comes first.
        {"reading.txt",
         "00:00:01:Hi\n00:00:03:" + std::string(100, 'x') +
             "\n00:00:05:then a pause\n01:00:00:an hour later, the last line\n",
         {"00:00:01:000 --> 00:00:01:833 | Hi | ",
          "00:00:03:000 --> 00:00:05:000 | " + std::string(100, 'x') + " | ",
          "00:00:05:000 --> 00:00:05:833 | then a pause | ",
          "01:00:00:000 --> 01:00:01:647 | an hour later, the last line | "},
         "Entries read: 4."},
        // The last line of a file whose lines end where the next starts.
        {"last.smi",
         "<SAMI><BODY>\n<SYNC Start=1000><P>one</P>\n<SYNC Start=9000><P>the last line</P>\n"
         "</BODY></SAMI>\n",
         {"00:00:01:000 --> 00:00:09:000 | one | ",
          "00:00:09:000 --> 00:00:09:833 | the last line | "},
         "Entries read: 2."},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSubtitles imported = importSubtitles(dir.write(c.name, c.bytes));
        EXPECT_THAT(shown(imported), ElementsAreArray(c.entries));
        // The notice is compared whole, so a count that should be zero must also be absent from
        // the sentence.
        EXPECT_EQ(imported.report.notice(), c.notice);
    }
}

TEST(Import, TextFilesTakeTheProgramsCharacterSetRules) {
    TempFolder dir;
    // Number and times shared by the byte-encoded rows, so that just the text after them differs
    // in its character set.
    const std::string block = "1\r\n00:00:01,000 --> 00:00:02,000\r\n";
    CharsetFallback fallback;
    // Used for bytes that do not state their own character set. In Windows-1250 the bytes 8A, 9E
    // and E8 are the letters expected in the first row.
    fallback.chosen = TextCharset::named("WINDOWS-1250");
    // The other two rows start with a byte-order mark, which must win over the fallback: read as
    // Windows-1250, C5 A0 would give two characters instead of one.
    const struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"cp1250.srt", block + "\x8A\x9E \xE8\r\n\r\n", "\xC5\xA0\xC5\xBE \xC4\x8D"},
        {"utf8-bom.srt", "\xEF\xBB\xBF" + block + "\xC5\xA0\r\n\r\n", "\xC5\xA0"},
        {"utf16le.srt", utf16le(u"1\n00:00:01,000 --> 00:00:02,000\n\u0160\n\n"), "\xC5\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSubtitles imported = importSubtitles(dir.write(c.name, c.bytes), fallback);
        // Stops here on a wrong count, since the next line reads the first entry.
        ASSERT_EQ(imported.entries.size(), 1u);
        EXPECT_EQ(imported.entries[0].firstLine.view(), c.text);
    }
}

TEST(Import, FirstTextTrackOfAVideoAndPictureTracksRefused) {
    // The videos are made on the spot by the ffmpeg program, so the test depends on it being
    // installed.
    REQUIRE_PROGRAM("ffmpeg");
    TempFolder dir;
    // An italic tag and a line break that have to survive, or be cleaned up after, conversion to
    // three different subtitle codecs.
    const std::string srt = dir.write("in.srt", "1\n00:00:01,000 --> 00:00:02,000\n<i>in a</i>\n"
                                                "video\n\n2\n00:00:02,500 --> 00:00:03,000\n"
                                                "second\n\n");
    // Two image segments of a presentation graphic stream, as a Blu-ray's subtitles hold them.
    const std::string sup = dir.write("pictures.sup", std::string("PG\0\0\0\0\0\0\0\0\x80\0\0"
                                                                  "PG\0\1\x5f\x90\0\0\0\0\x80\0\0",
                                                                  26));
    // ASSERT_EQ needs a function that returns void, as this lambda does. On a failure it leaves
    // the lambda, not the test, and the trace names the output file, which is the last argument.
    const auto ffmpeg = [&](std::vector<std::string> args) {
        // Puts the program and its common options in front; -y overwrites an output file without
        // asking.
        args.insert(args.begin(), {"ffmpeg", "-v", "error", "-y"});
        ASSERT_EQ(runProgram(args).status, 0) << args.back();
    };
    // Four seconds of black at 32 by 32 pixels and 5 frames a second: quick to encode, and longer
    // than the last cue, which ends at 3 s.
    const std::vector<std::string> video = {"-f", "lavfi", "-i", "color=c=black:s=32x32:r=5:d=4"};
    // The generated picture is input 0, so inputs added by the caller count from 1; the -map
    // numbers below rely on this.
    const auto withVideo = [&](std::vector<std::string> more) {
        std::vector<std::string> args = video;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The same two cues stored as SubRip and ASS in Matroska and as mov_text in MP4. The import
    // must give identical entries for the three.
    ffmpeg(withVideo({"-i", srt, "-c:v", "mpeg4", "-c:s", "srt", dir.file("srt.mkv")}));
    ffmpeg(withVideo({"-i", srt, "-c:v", "mpeg4", "-c:s", "ass", dir.file("ass.mkv")}));
    ffmpeg(withVideo({"-i", srt, "-c:v", "mpeg4", "-c:s", "mov_text", dir.file("text.mp4")}));
    // The picture track comes first and the text track second, so an import that simply took the
    // first subtitle track would fail here.
    ffmpeg(withVideo({"-i", sup, "-i", srt, "-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg4",
                      "-c:s:0", "copy", "-c:s:1", "srt", dir.file("both.mkv")}));
    ffmpeg({"-i", sup, "-c:s", "copy", dir.file("pictures.mkv")});
    // A video with no subtitle track, for the message that differs from the one about pictures.
    ffmpeg(withVideo({"-c:v", "mpeg4", dir.file("silent.mkv")}));

    for (const char* name : {"srt.mkv", "ass.mkv", "text.mp4", "both.mkv"}) {
        SCOPED_TRACE(name);
        const ImportedSubtitles imported = importSubtitles(dir.file(name));
        EXPECT_THAT(shown(imported), ElementsAre("00:00:01:000 --> 00:00:02:000 | in a | video",
                                                 "00:00:02:500 --> 00:00:03:000 | second | "));
        // With a single text track the notice does not name a track; this holds for both.mkv too,
        // whose picture track is not mentioned.
        EXPECT_EQ(imported.report.notice(), "Entries read: 2.");
    }
    const std::string pictures =
        "Error: The file's subtitles are pictures (HDMV Presentation Graphic Stream subtitles), "
        "which can not be imported as text.";
    EXPECT_THAT([&] { importSubtitles(dir.file("pictures.mkv")); },
                ThrowsMessage<ImportError>(StrEq(pictures)));
    // The bare picture stream is refused with the same words as the one inside a Matroska file.
    EXPECT_THAT([&] { importSubtitles(sup); }, ThrowsMessage<ImportError>(StrEq(pictures)));
    EXPECT_THAT(
        [&] { importSubtitles(dir.file("silent.mkv")); },
        ThrowsMessage<ImportError>(StrEq("Error: The file has no text subtitles to import.")));

    // Cut short in the middle of its clusters.
    std::string damaged = TempFolder::read(dir.file("srt.mkv"));
    // Keeps the first third of the bytes. How many cues survive depends on where the cut falls, so
    // the check below accepts up to two entries or a message, but no other kind of exception.
    damaged.resize(damaged.size() / 3);
    const std::string cut = dir.write("cut.mkv", damaged);
    try {
        const ImportedSubtitles imported = importSubtitles(cut);
        EXPECT_LE(imported.entries.size(), 2u);
    } catch (const ImportError& error) {
        EXPECT_THAT(std::string(error.text()), testing::StartsWith("Error: The file"));
    }
}

// Of several text tracks, the one the video marks as its default is taken, else the first, and
// the notice names it and the others; any of them can be asked for by its number.
TEST(Import, TheDefaultTrackOfSeveralAndTheOthersNamed) {
    REQUIRE_PROGRAM("ffmpeg");
    TempFolder dir;
    // The first two tracks have the same times, so their text is what tells which one was taken.
    const std::string french = dir.write("fr.srt", "1\n00:00:01,000 --> 00:00:02,000\nbonjour\n\n");
    const std::string english = dir.write("en.srt", "1\n00:00:01,000 --> 00:00:02,000\nhello\n\n");
    const std::string third = dir.write("th.srt", "1\n00:00:02,000 --> 00:00:03,000\nthird\n\n");
    // Maps the picture and the three subtitle inputs into one file. Two tracks get a language and
    // the third a title, and each string in dispositions sets the flags of the subtitle track at
    // its position.
    const auto video = [&](const std::string& name, std::vector<std::string> dispositions) {
        std::vector<std::string> args = {"ffmpeg",
                                         "-v",
                                         "error",
                                         "-y",
                                         "-f",
                                         "lavfi",
                                         "-i",
                                         "color=c=black:s=32x32:r=5:d=4",
                                         "-i",
                                         french,
                                         "-i",
                                         english,
                                         "-i",
                                         third,
                                         "-map",
                                         "0",
                                         "-map",
                                         "1",
                                         "-map",
                                         "2",
                                         "-map",
                                         "3",
                                         "-c:v",
                                         "mpeg4",
                                         "-c:s",
                                         "srt",
                                         "-metadata:s:s:0",
                                         "language=fre",
                                         "-metadata:s:s:1",
                                         "language=eng",
                                         "-metadata:s:s:2",
                                         "title=Signs"};
        for (std::size_t i = 0; i < dispositions.size(); ++i)
            args.insert(args.end(), {"-disposition:s:" + std::to_string(i), dispositions[i]});
        // The output name goes last because ffmpeg applies options to the file that follows them.
        args.push_back(dir.file(name));
        // EXPECT and not ASSERT, because a lambda that returns a value can not use the form that
        // returns early.
        EXPECT_EQ(runProgram(args).status, 0) << name;
        return dir.file(name);
    };
    // The value 0 clears a track's flags. The default mark is on the second track, so taking the
    // first one by position gives the wrong text.
    const std::string englishDefault = video("default.mkv", {"0", "default", "0"});
    const std::string noneDefault = video("none.mkv", {"0", "0", "0"});

    const std::vector<SubtitleTrack> tracks = subtitleTracks(englishDefault);
    std::vector<std::string> described;
    for (const SubtitleTrack& track : tracks)
        described.push_back(track.description() + (track.isDefault ? " default" : ""));
    // Tracks are numbered from 1. The language stands in parentheses, or the title where a track
    // has no language.
    EXPECT_THAT(described, ElementsAre("1 (fre)", "2 (eng) default", "3 (Signs)"));

    const ImportedSubtitles taken = importSubtitles(englishDefault);
    EXPECT_THAT(shown(taken), ElementsAre("00:00:01:000 --> 00:00:02:000 | hello | "));
    EXPECT_EQ(taken.report.notice(),
              "Subtitle track 2 (eng) was imported. Other text subtitle tracks: 1 (fre), "
              "3 (Signs). Entries read: 1.");
    // With no track marked, the first is taken.
    EXPECT_THAT(shown(importSubtitles(noneDefault)),
                ElementsAre("00:00:01:000 --> 00:00:02:000 | bonjour | "));
    // The empty braces pass a default character set fallback; the 3 asks for a track by the number
    // its description shows and overrides the default mark.
    const ImportedSubtitles asked = importSubtitles(englishDefault, {}, 3);
    EXPECT_THAT(shown(asked), ElementsAre("00:00:02:000 --> 00:00:03:000 | third | "));
    EXPECT_THAT(asked.report.notice(), testing::StartsWith("Subtitle track 3 (Signs) was"));
    // One past the last track: a number that does not exist is refused, not replaced by the
    // default track.
    EXPECT_THAT([&] { importSubtitles(englishDefault, {}, 4); },
                ThrowsMessage<ImportError>(StrEq("Error: The file has no text subtitle track 4.")));
    // A subtitle file is a track of its own.
    EXPECT_TRUE(subtitleTracks(french).empty());
    EXPECT_EQ(importSubtitles(french).report.notice(), "Entries read: 1.");
}

TEST(Import, HostileFilesEndInAMessageOrAList) {
    TempFolder dir;
    // Shared by the files whose content matches no format that can be imported.
    const std::string unknown =
        "Error: The file is no subtitle file or video that can be imported.";
    // A fixed seed gives the same bytes on each run, since the standard fixes the sequence of this
    // generator.
    std::mt19937 random(19);
    std::string binary(200000, '\0');
    for (char& c : binary)
        c = static_cast<char>(random());
    // The playlist names another file, which must not be opened in its place. The WebVTT file that
    // is just a header is recognised as a format, so its message speaks of missing subtitles and
    // not of an unknown file.
    const struct {
        const char* name;
        std::string bytes;
        std::string message;
    } refused[] = {
        {"empty.srt", "", unknown},
        {"binary.srt", binary, unknown},
        {"prose.txt", "Just some text,\nnothing timed.\n", unknown},
        {"playlist.m3u8", "#EXTM3U\n#EXTINF:10,\nfile:///etc/passwd\n", unknown},
        {"header-only.vtt", "WEBVTT\n\n", "Error: The file has no text subtitles to import."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { importSubtitles(dir.write(c.name, c.bytes)); },
                    ThrowsMessage<ImportError>(StrEq(c.message)));
    }
    // Trouble with opening the path is an IoError, not an ImportError, so callers can tell it from
    // a file whose content is refused.
    EXPECT_THAT([&] { importSubtitles(dir.file("missing.srt")); },
                ThrowsMessage<IoError>(StrEq("File not found")));
    EXPECT_THAT([&] { importSubtitles(dir.path().string()); },
                ThrowsMessage<IoError>(StrEq("File access denied")));

    // A FIFO nobody writes to, and a device, are refused without waiting.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0666), 0);
    // Opening a FIFO for reading normally waits until somebody opens it for writing, and /dev/zero
    // has no end. The child process keeps a wait like that away from the test program itself.
    const ChildOutcome outcome = inChild(
        [&] {
            std::string said;
            for (const std::string& name : {dir.file("fifo"), std::string("/dev/zero")}) {
                try {
                    importSubtitles(name);
                } catch (const UserError& error) {
                    // The texts are gathered into one string because the child's result comes back
                    // as its report; a path that was accepted would leave its message out.
                    said += std::string(error.text()) + ";";
                }
            }
            return said;
        },
        10);
    // Tells a normal end from a child that crashed or had to be stopped.
    EXPECT_TRUE(outcome.exitedNormally());
    EXPECT_EQ(outcome.report, "File access denied;File access denied;");

    // A line of 16 MiB: FFmpeg's SubRip reader keeps its first 4 KiB.
    const std::string huge(16 << 20, 'x');
    const ImportedSubtitles one =
        importSubtitles(dir.write("huge.srt", "1\n00:00:01,000 --> 00:00:02,000\n" + huge + "\n"));
    ASSERT_EQ(one.entries.size(), 1u);
    // The exact length kept is left open. What matters is that a good part of the line arrives,
    // and that nothing but its own characters is in it.
    EXPECT_GT(one.entries[0].firstLine.size(), 1000u);
    EXPECT_EQ(one.entries[0].firstLine.view().find_first_not_of('x'), std::string_view::npos);
}

TEST(Import, AMillionCues) {
    TempFolder dir;
    std::string text;
    // Reserved at once to avoid growing the string again and again: a block takes at most 51
    // bytes, so a million of them fit in 60 MiB.
    text.reserve(60 << 20);
    char block[128];
    for (int i = 0; i < 1000000; ++i) {
        const int ms = i * 300; // the last one starts after 83 hours
        // Cues last 200 ms and start 300 ms apart, so they do not overlap. The largest value,
        // 299,999,900, still fits in an int.
        const int end = ms + 200;
        const int n = std::snprintf(
            block, sizeof block, "%d\n%02d:%02d:%02d,%03d --> %02d:%02d:%02d,%03d\nline %d\n\n",
            i + 1, ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, end / 3600000,
            end / 60000 % 60, end / 1000 % 60, end % 1000, i);
        // snprintf returns the length without the closing NUL, so the NUL does not get into the
        // file.
        text.append(block, static_cast<std::size_t>(n));
    }
    const ImportedSubtitles imported = importSubtitles(dir.write("million.srt", text));
    // Stops on a wrong count, because back() on an empty list is undefined.
    ASSERT_EQ(imported.entries.size(), 1000000u);
    EXPECT_EQ(imported.report.notice(), "Entries read: 1000000.");
    // The last start is 999,999 * 300 = 299,999,700 ms, which is 83 hours, 19 minutes and 59.7
    // seconds.
    EXPECT_EQ(timeText(imported.entries.back().startDigits), "83:19:59:700");
    EXPECT_EQ(imported.entries.back().secondLine, "");
    EXPECT_EQ(imported.entries.back().firstLine, "line 999999");
}

// What FFmpeg changes of a cue without a word is counted in the notice: a line longer than its
// reader keeps whole, and a cue that ends before it starts, which is not taken.
TEST(Import, TellsOfCutLinesAndCuesThatEndBeforeTheyStart) {
    std::string longLine;
    // Adds one digit per round and ends at exactly 9000 characters, a length that some formats
    // keep whole and others cut.
    for (int i = 0; longLine.size() < 9000; ++i)
        longLine += std::to_string(i % 10);
    // Short enough to stay whole in the PJS row; the SAMI row takes just 2000 characters of it.
    const std::string shorter = longLine.substr(0, 3000);
    const std::string assHead =
        "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
        "MarginL, MarginR, MarginV, Effect, Text\n";
    // Starts with a space because it is added after another sentence of the notice.
    const std::string cut = " Entries with a line too long to be read whole, cut short: 1.";
    // Each long line is either cut and counted or kept without a word, depending on the format. A
    // reversed cue is one whose finish lies before its start, as in 5 s to 2 s; the last row shows
    // that a finish equal to the start, 3 s to 3 s, is still taken.
    const struct {
        const char* name;
        std::string bytes;
        std::string notice;
    } cases[] = {
        {"long.srt",
         "1\n00:00:01,000 --> 00:00:02,000\n" + longLine +
             "\n\n2\n00:00:03,000 --> 00:00:04,000\nshort\n\n",
         // Its reader makes lines of the rest, which are joined to the second.
         "Entries read: 2. Entries whose lines past the second were joined to the second: 1." +
             cut},
        {"long.sub", "{1}{1}25\n{25}{50}" + longLine + "\n{75}{100}two\n",
         "Entries read: 2." + cut},
        {"long.txt", "00:00:01:" + longLine + "\n00:00:03:next\n00:00:07:end\n",
         "Entries read: 3." + cut},
        // Cut by the decoder, not by the reader.
        {"long.smi",
         "<SAMI><BODY>\n<SYNC Start=1000><P Class=ENCC>" + longLine +
             "</P>\n"
             "<SYNC Start=2000><P Class=ENCC>&nbsp;</P>\n</BODY></SAMI>\n",
         "Entries read: 1." + cut},
        {"shorter.smi",
         "<SAMI><BODY>\n<SYNC Start=1000><P Class=ENCC>" + shorter.substr(0, 2000) +
             "</P>\n"
             "<SYNC Start=2000><P Class=ENCC>&nbsp;</P>\n</BODY></SAMI>\n",
         "Entries read: 1."},
        // Kept whole: no word of it.
        {"long.vtt", "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n" + longLine + "\n\n",
         "Entries read: 1."},
        {"long.ass",
         assHead + "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,," + longLine + "\n",
         "Entries read: 1."},
        {"shorter.pjs", "10,20,\"" + shorter + "\"\n30,40,\"two\"\n", "Entries read: 2."},
        {"reversed.srt",
         "1\n00:00:05,000 --> 00:00:02,000\nreversed\n\n2\n00:00:08,000 --> 00:00:09,000\nnext\n\n"
         "3\n00:00:12,000 --> 00:00:10,000\nlast reversed\n\n",
         "Entries read: 1. Subtitles not taken: 2 (2 ending before they start)."},
        {"reversed.vtt",
         "WEBVTT\n\n00:00:05.000 --> 00:00:02.000\nreversed\n\n00:00:08.000 --> 00:00:09.000\n"
         "next\n\n00:00:12.000 --> 00:00:10.000\nlast reversed\n\n",
         "Entries read: 1. Subtitles not taken: 2 (2 ending before they start)."},
        {"reversed.ass",
         assHead + "Dialogue: 0,0:00:05.00,0:00:02.00,Default,,0,0,0,,reversed\n"
                   "Dialogue: 0,0:00:08.00,0:00:09.00,Default,,0,0,0,,next\n"
                   "Dialogue: 0,0:00:12.00,0:00:10.00,Default,,0,0,0,,last reversed\n",
         "Entries read: 1. Subtitles not taken: 2 (2 ending before they start)."},
        // Cues that end where the next starts, and one that ends as it starts, are no such cues.
        {"touching.srt",
         "1\n00:00:01,000 --> 00:00:02,000\none\n\n2\n00:00:02,000 --> 00:00:03,000\ntwo\n\n"
         "3\n00:00:03,000 --> 00:00:03,000\nthree\n\n4\n00:00:03,000 --> 00:00:04,000\nfour\n\n",
         "Entries read: 4."},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedSubtitles imported = importSubtitles(dir.write(c.name, c.bytes));
        // The notice alone is compared here; the table does not fix how much of a cut line is
        // kept.
        EXPECT_EQ(imported.report.notice(), c.notice);
    }
    // The entries taken are the cues that were not reversed, with their own times.
    const ImportedSubtitles reversed = importSubtitles(dir.file("reversed.srt"));
    // The cue between two reversed ones keeps 8 to 9 seconds, so leaving its neighbours out must
    // not shift or stretch it.
    EXPECT_THAT(shown(reversed), ElementsAre("00:00:08:000 --> 00:00:09:000 | next | "));
}
