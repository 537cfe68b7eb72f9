// Character sets of a list's text: what bytes stand for, the way back, and how a file's set is
// found.
#include "core/CharsetDetector.h"
#include "core/Errors.h"
#include "core/SubtitleReader.h"
#include "core/TextCharset.h"
#include "core/Utf8.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

using namespace std::string_literals;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

// Sets an environment variable for one scope, and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// As the program decides, with the environment as the test has set it.
std::string detect(std::initializer_list<std::string> lines) {
    const CharsetFallback fallback = CharsetFallback::fromEnvironment();
    CharsetDetector detector(fallback);
    for (const std::string& line : lines)
        detector.feed(line);
    return detector.result().name();
}

std::string utf16(const std::string& utf8, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Enough of a UTF-16 encoder for the texts below: the Basic Multilingual Plane.
    for (std::size_t pos = 0; pos < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[pos]);
        char32_t c;
        if (b < 0x80) {
            c = b, pos += 1;
        } else if (b < 0xE0) {
            c = ((b & 0x1F) << 6) | (utf8[pos + 1] & 0x3F), pos += 2;
        } else {
            c = ((b & 0x0F) << 12) | ((utf8[pos + 1] & 0x3F) << 6) | (utf8[pos + 2] & 0x3F);
            pos += 3;
        }
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        out += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

} // namespace

TEST(Charset, ReadsAndWritesTheBytesOfASingleByteSet) {
    const std::optional<TextCharset> cp1250 = TextCharset::named("windows-1250");
    ASSERT_TRUE(cp1250);
    EXPECT_EQ(cp1250->name(), "WINDOWS-1250");
    EXPECT_FALSE(cp1250->isUtf8());
    EXPECT_EQ(cp1250->toUtf8("\xE1rv\xEDzt\xFBr\xF5 \x80"), "árvíztűrő €");
    EXPECT_EQ(cp1250->fromUtf8("árvíztűrő €"), "\xE1rv\xEDzt\xFBr\xF5 \x80");
    // A byte the set leaves empty among 0x80-0x9F stands for the control character of its value
    // and is written back as the same byte; one elsewhere reads as U+FFFD. A character the set
    // lacks cannot be written.
    EXPECT_EQ(cp1250->toUtf8("\x81"), "\xC2\x81");
    EXPECT_EQ(cp1250->fromUtf8("\xC2\x81"), "\x81");
    EXPECT_EQ(TextCharset::named("windows-1253")->toUtf8("\xAA"), "\xEF\xBF\xBD");
    EXPECT_EQ(cp1250->fromUtf8("ж"), std::nullopt);
    EXPECT_EQ(cp1250->fromUtf8("\xFF"), std::nullopt) << "no UTF-8 at all";

    EXPECT_TRUE(TextCharset::named("utf8")->isUtf8());
    EXPECT_EQ(TextCharset::utf8().toUtf8("a\xFF"), "a\xEF\xBF\xBD");
    for (const char* refused : {"SHIFT_JIS", "UTF-16", "IBM037", "no such set", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(TextCharset::named(refused), std::nullopt);
    }
}

TEST(Charset, CodePageOfTheUsersLanguage) {
    const struct {
        const char* locale;
        const char* page;
    } cases[] = {
        {"hu_HU.UTF-8", "WINDOWS-1250"},
        {"pl_PL", "WINDOWS-1250"},
        {"ru_RU.UTF-8", "WINDOWS-1251"},
        {"el_GR", "WINDOWS-1253"},
        {"tr_TR", "WINDOWS-1254"},
        {"he_IL", "WINDOWS-1255"},
        {"ar_EG", "WINDOWS-1256"},
        {"lt_LT", "WINDOWS-1257"},
        {"vi_VN", "WINDOWS-1258"},
        {"th_TH", "WINDOWS-874"},
        {"en_US.UTF-8", "WINDOWS-1252"},
        {"C", "WINDOWS-1252"},
        {"", "WINDOWS-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(codePageOfLanguage(c.locale), c.page);
        EXPECT_TRUE(TextCharset::named(c.page)) << "iconv does not know it";
    }
}

TEST(Charset, FindsTheSetOfAFilesText) {
    const ScopedEnv noChoice("VANTREL_CHARSET", nullptr);
    const ScopedEnv hungarian("LC_ALL", "hu_HU.UTF-8");
    EXPECT_EQ(detect({"plain ASCII", "és UTF-8 is"}), "UTF-8");
    // uchardet's answer; ISO-8859-1 reads as its superset.
    EXPECT_EQ(detect({"Je suis all\xE9 \xE0 la plage avec mon fr\xE8re, c'\xE9tait tr\xE8s beau."}),
              "WINDOWS-1252");
    // An ISO 8859 answer gives way to the Windows set that reads every byte of the text alike,
    // and only then: in ISO-8859-2 0xB9 is "š", in windows-1250 "ą".
    const std::string first = "Az el\xF5z\xF5 r\xE9szek tartalm\xE1"
                              "b\xF3l...";
    const std::string more = "\xC1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p";
    const std::string last = "Nem tudom, mi t\xF6rt\xE9nt vel\xFCk.";
    EXPECT_EQ(detect({first, more, last}), "WINDOWS-1250");
    EXPECT_EQ(detect({first, more + " \xB9", last}), "ISO-8859-2");
    // Where uchardet has no answer, the user's language decides.
    EXPECT_EQ(detect({"\x80\x81\x82"}), "WINDOWS-1250");
    {
        const ScopedEnv chosen("VANTREL_CHARSET", "iso-8859-2");
        EXPECT_EQ(detect({"\x80\x81\x82"}), "ISO-8859-2");
        EXPECT_EQ(detect({"caf\xC3\xA9"}), "UTF-8") << "the choice is for text that is no UTF-8";
    }
}

// A UTF-16 file reads as UTF-8, whatever the size of the reads, and the list becomes UTF-8.
TEST(Charset, ReadsUtf16FilesAsUtf8) {
    TempFolder dir;
    const std::string text =
        "1\r\n00:00:01,000 --> 00:00:02,000\r\nárvíztűrő tükörfúrógép\r\n中文\r\n\r\n"
        "2\r\n00:00:03,000 --> 00:00:04,000\r\nжук\r\n\r\n";
    const std::vector<SubtitleEntry> expected = {
        makeEntry("00:00:01:000", "00:00:02:000", "árvíztűrő tükörfúrógép", "中文"),
        makeEntry("00:00:03:000", "00:00:04:000", "жук")};
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little endian" : "big endian");
        const std::string name = dir.write("utf16.srt", utf16(text, little));
        for (const std::size_t chunk : {1, 2, 3, 5, 1 << 20}) {
            SCOPED_TRACE(chunk);
            EntryList list;
            TextCharset charset = *TextCharset::named("windows-1250");
            const int fd = ::open(name.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            EXPECT_TRUE(readSubtitleFd(fd, name, list, charset, ReadMode::Fresh, chunk));
            ::close(fd);
            EXPECT_EQ(std::vector<SubtitleEntry>(list.begin(), list.end()), expected);
            EXPECT_TRUE(charset.isUtf8());
        }
    }
    // Half a character at the end, and a lone surrogate, read as U+FFFD.
    EntryList list;
    TextCharset charset = TextCharset::utf8();
    readSubtitleFile(dir.write("odd.srt", utf16("1\r\n00:00:01,000 --> 00:00:02,000\r\nx", true) +
                                              "\x00\xD8y\x00\r\x00\n\x00\x01"s),
                     list, charset, ReadMode::Fresh);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).firstLine, "x\xEF\xBF\xBDy");
    EXPECT_EQ(list.at(0).secondLine, "\xEF\xBF\xBD");
}

// An appended file's texts take the list's set; one that cannot stops the reading there.
TEST(Charset, AppendedTextsTakeTheListsSet) {
    TempFolder dir;
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "\xE9l\xF5"));
    TextCharset charset = *TextCharset::named("windows-1250");

    const std::string utf8 = "2\r\n00:00:03:000 --> 00:00:04:000\r\nőű\r\n\r\n"
                             "3\r\n00:00:05:000 --> 00:00:06:000\r\nplain\r\n€\r\n\r\n"
                             "4\r\n00:00:07:000 --> 00:00:08:000\r\nжук\r\n\r\n"
                             "5\r\n00:00:09:000 --> 00:00:10:000\r\nnever read\r\n\r\n";
    EXPECT_THAT(
        [&] { readSubtitleFile(dir.write("more.srt", utf8), list, charset, ReadMode::Append); },
        testing::ThrowsMessage<CharsetError>(
            testing::StrEq("Error: The text can not be written in the file's character set!")));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(1).firstLine, "\xF5\xFB");
    EXPECT_EQ(list.at(2).secondLine, "\x80");
    EXPECT_EQ(charset.name(), "WINDOWS-1250");

    // A file in the list's own set keeps its bytes.
    readSubtitleFile(dir.write("same.srt", "9\r\n00:00:11:000 --> 00:00:12:000\r\n\xE1rv\xEDz\r\n"),
                     list, charset, ReadMode::Append);
    EXPECT_EQ(list.last().firstLine, "\xE1rv\xEDz");
}

// A file that is no UTF-8 appended to a list in a single-byte set is read in that set, however
// little text it has to tell its own; appended to a UTF-8 list it is still found from its text.
TEST(Charset, AnAppendedFileThatIsNoUtf8TakesTheListsSingleByteSet) {
    TempFolder dir;
    const struct {
        const char* list;
        std::string text;
        std::string stored;
    } cases[] = {
        {"WINDOWS-1250", "\xF5", "\xF5"},
        {"WINDOWS-1250", "\xE1rv\xEDzt\xFBr\xF5 t\xFCk\xF6rf\xFAr\xF3g\xE9p", ""},
        {"WINDOWS-1251", "\xE6\xF3\xEA", "\xE6\xF3\xEA"},
        {"KOI8-R", "\xD6\xD5\xCB", "\xD6\xD5\xCB"},
        {"ISO-8859-2", "\xB9koda", "\xB9koda"},
        {"WINDOWS-1253", "\xE1\xE2\xE3", "\xE1\xE2\xE3"},
        // The file's own set, turned into the list's.
        {"UTF-8", "caf\xE9", "caf\xC3\xA9"},
        {"WINDOWS-1250", "\xC5\x91", "\xF5"},
    };
    CharsetFallback fallback;
    fallback.language = *TextCharset::named("WINDOWS-1252");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.text);
        EntryList list;
        list.append(makeEntry("00:00:01:000", "00:00:02:000", "x"));
        TextCharset charset = *TextCharset::named(c.list);
        const std::string file =
            dir.write("more.srt", "2\r\n00:00:03:000 --> 00:00:04:000\r\n" + c.text + "\r\n\r\n");
        EXPECT_TRUE(readSubtitleFile(file, list, charset, ReadMode::Append, nullptr, fallback));
        EXPECT_EQ(charset.name(), c.list);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.at(1).firstLine.view(), c.stored.empty() ? c.text : c.stored);
    }
}

// Text a message quotes from a file reads in the list's set, as the list's own text does.
TEST(Charset, MessagesQuoteAFilesTextInTheListsSet) {
    TempFolder dir;
    EntryList list;
    list.append(makeEntry("00:00:01:000", "00:00:02:000", "x"));
    TextCharset charset = *TextCharset::named("windows-1250");
    EXPECT_THAT(
        [&] {
            readSubtitleFile(dir.write("more.srt", "Els\xF5 felirat\r\n"), list, charset,
                             ReadMode::Append);
        },
        ThrowsMessage<IntegerConversionError>(
            StrEq("'Első felirat' is not a valid integer value")));

    // A time field, in the set the list takes from the file.
    EntryList fresh;
    TextCharset freshCharset = TextCharset::utf8();
    CharsetFallback fallback;
    fallback.chosen = TextCharset::named("windows-1252");
    const std::string file = "1\r\n00:00:01:000 --> 00:00:02:000\r\ncaf\xE9\r\n\r\n"
                             "2\r\n\xE9"
                             "3:00:00:000 --> 00:00:04:000\r\nx\r\n";
    EXPECT_THAT(
        [&] {
            readSubtitleFile(dir.write("bad.srt", file), fresh, freshCharset, ReadMode::Fresh,
                             nullptr, fallback);
        },
        ThrowsMessage<IntegerConversionError>(StrEq("'é3' is not a valid integer value")));
    EXPECT_EQ(freshCharset.name(), "WINDOWS-1252");
    EXPECT_EQ(fresh.count(), 1);
}

TEST(Charset, ReportsEntriesWithLinesPastTheSecond) {
    TempFolder dir;
    const struct {
        const char* what;
        std::string bytes;
        bool skipped;
    } cases[] = {
        {"two lines", "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\nb\r\n\r\n", false},
        {"a third line", "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\nb\r\nc\r\n\r\n", true},
        {"a third line at the end", "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\nb\r\nc", true},
        // After the empty line that ends a block, stray text belongs to no entry.
        {"text between blocks", "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\n\r\nstray\r\n", false},
        {"one line, then the next block",
         "1\r\n00:00:01:000 --> 00:00:02:000\r\na\r\n2\r\n"
         "00:00:03:000 --> 00:00:04:000\r\nb\r\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntryList list;
        TextCharset charset = TextCharset::utf8();
        ReadReport report;
        readSubtitleFile(dir.write("in.srt", c.bytes), list, charset, ReadMode::Fresh, &report);
        EXPECT_EQ(report.linesSkipped, c.skipped);
    }
    // Only kept entries count: a block refused on the time order tells of nothing.
    EntryList list;
    list.append(makeEntry("00:00:05:000", "00:00:06:000", "last"));
    TextCharset charset = TextCharset::utf8();
    ReadReport report;
    EXPECT_FALSE(readSubtitleFile(
        dir.write("early.srt", "7\r\n00:00:01:000 --> 00:00:02:000\r\na\r\nb\r\nc\r\n\r\n"), list,
        charset, ReadMode::Append, &report));
    EXPECT_EQ(list.count(), 1);
    EXPECT_FALSE(report.linesSkipped);
}
