/*
 * Checks how subtitle files are read: how bytes are cut into lines, which lines make up a block,
 * and what a failed read leaves behind. Most tests go through the Reader fixture, which writes
 * bytes to a file in its own temporary folder and reads it into a shared list, either fresh or
 * appending. Blocks are taken only with the number expected next, and an error in the middle keeps
 * the entries already read. Further tests cover files that cannot or must not be opened, small
 * read buffers and the wording of messages.
 */
#include "core/Errors.h"
#include "core/LineReader.h"
#include "core/SubtitleReader.h"
#include "tests/core/TestEntries.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlainUser.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

using Entries = std::vector<SubtitleEntry>;

// Each line followed by `end`.
std::string lines(std::initializer_list<std::string_view> items, std::string_view end = "\r\n") {
    // The last item gets its end too, so an empty last item stands for an empty line: {"A", ""}
    // with LF gives "A\n\n".
    std::string text;
    for (const std::string_view line : items) {
        text += line;
        text += end;
    }
    return text;
}

Entries entriesOf(const EntryList& list) {
    return {list.begin(), list.end()};
}

class Reader : public testing::Test {
protected:
    // Hands m_list on as it stands, so a test can put entries in it first or look at what a failed
    // read left there.
    bool read(std::string_view bytes, ReadMode mode = ReadMode::Fresh) {
        return readSubtitleFile(m_dir.write("in.srt", bytes), m_list, m_charset, mode);
    }
    // Empties the list first, so the cases of one test do not add up.
    Entries readFresh(std::string_view bytes) {
        m_list.clear();
        EXPECT_TRUE(read(bytes));
        return entriesOf(m_list);
    }
    // Compares the whole message, so the quoted field must be exact, spaces and colons included.
    auto throwsNotAnInteger(std::string_view text) {
        return ThrowsMessage<IntegerConversionError>(
            StrEq("'" + std::string(text) + "' is not a valid integer value"));
    }

    TempFolder m_dir;
    EntryList m_list;
    TextCharset m_charset = TextCharset::utf8();
};

const Entries helloGoodMorning = {
    makeEntry("00:00:00:500", "00:00:02:250", "Hello"),
    makeEntry("00:01:03:000", "00:01:04:500", "Good", "morning"),
};

// The empty strings are the lines that end the blocks. Read with any line end, this must give
// helloGoodMorning.
const std::initializer_list<std::string_view> helloGoodMorningLines = {
    "1", "00:00:00:500 --> 00:00:02:250", "Hello", "",
    "2", "00:01:03:000 --> 00:01:04:500", "Good",  "morning",
    ""};

} // namespace

TEST_F(Reader, EveryKindOfLineEndEndsALine) {
    // In the mixed case "Hello\r\n\n" is a CR LF and then a LF, thus the end of the text and one
    // empty line; "morning\r\r\n" is a CR and then a CR LF, which comes to the same. A CR takes
    // the next byte with it only if that is a LF.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"CR LF", lines(helloGoodMorningLines, "\r\n")},
        {"CR", lines(helloGoodMorningLines, "\r")},
        {"LF", lines(helloGoodMorningLines, "\n")},
        {"mixed", "1\r00:00:00:500 --> 00:00:02:250\nHello\r\n\n2\r\n"
                  "00:01:03:000 --> 00:01:04:500\rGood\nmorning\r\r\n"},
        {"no end on the last line", "1\n00:00:00:500 --> 00:00:02:250\nHello\n\n2\n"
                                    "00:01:03:000 --> 00:01:04:500\nGood\nmorning"},
        {"byte-order mark", "\xEF\xBB\xBF" + lines(helloGoodMorningLines, "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFresh(c.bytes), helloGoodMorning);
    }
}

TEST_F(Reader, LfCrIsTwoLineEnds) {
    // The empty line between them stands where the time line should be.
    EXPECT_THAT([&] { read("1\n\r00:00:00:500 --> 00:00:02:250\nHello\n"); },
                throwsNotAnInteger(""));
}

TEST_F(Reader, ByteOrderMarkCountsOnlyAtTheVeryStart) {
    const std::string bom = "\xEF\xBB\xBF";
    // Anywhere else it is part of its line, so that number line no longer matches.
    const std::string bytes = lines({"1", "00:00:01:000 --> 00:00:02:000", "A", "", bom + "2",
                                     "00:00:03:000 --> 00:00:04:000", "B", ""});
    // Block 2's number line is the mark plus "2", which is not "2", so the block is passed over
    // without an error.
    EXPECT_EQ(readFresh(bytes), Entries{makeEntry("00:00:01:000", "00:00:02:000", "A")});
    // One mark is dropped and the second stays in front of "1". Block 1 is then never found, and
    // block 2 is not taken without it.
    EXPECT_EQ(readFresh(bom + bom + bytes), Entries{});
    EXPECT_EQ(readFresh(bom), Entries{});
}

TEST_F(Reader, Byte26EndsTheInput) {
    // Byte 26 (1A) and all that follows it is ignored, as if the file ended there, even in the
    // middle of a line: "A" before it is still a text, "fter" is not.
    const std::string block1 = lines({"1", "00:00:01:000 --> 00:00:02:000", "A", ""});
    const std::string block2 = lines({"2", "00:00:03:000 --> 00:00:04:000", "B", ""});
    const struct {
        const char* name;
        // In the second case substr(3) cuts off "2\r\n", so the input ends right after that number
        // line. It is then the last line, which is not taken as a number, and no error comes. In
        // the third case the literal is split because the f of "fter" is a hex digit and would be
        // read as part of \x1A.
        std::string bytes;
        Entries expected;
    } cases[] = {
        {"at the start", "\x1A" + block1, {}},
        {"after a number line",
         block1 + "2\r\n\x1A" + block2.substr(3),
         {makeEntry("00:00:01:000", "00:00:02:000", "A")}},
        {"inside a text",
         "1\r\n00:00:01:000 --> 00:00:02:000\r\nA\x1A"
         "fter\r\nmore\r\n\r\n" +
             block2,
         {makeEntry("00:00:01:000", "00:00:02:000", "A")}},
        {"at the end",
         block1 + block2 + "\x1A",
         {makeEntry("00:00:01:000", "00:00:02:000", "A"),
          makeEntry("00:00:03:000", "00:00:04:000", "B")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFresh(c.bytes), c.expected);
    }
}

// The reader looks for the number 1 and goes on to the next number only after taking a block. With
// 1 2 4 5 it waits for 3 to the end of the file; with 1 1 2 it passes over the second 1 and still
// finds 2.
TEST_F(Reader, TakesOnlyBlocksWithTheExpectedNumber) {
    // All blocks have the same times, so the text alone tells which of them were taken.
    const auto block = [](std::string_view number, std::string_view text) {
        return lines({number, "00:00:01:000 --> 00:00:02:000", text, ""});
    };
    const auto entry = [](std::string_view text) {
        return makeEntry("00:00:01:000", "00:00:02:000", text);
    };
    const struct {
        const char* name;
        // The number line is compared as text: "01", " 1", "1 " and "+1" are all passed over until
        // a plain "1" comes. In the last case "3" is just another stray line, as 2 is expected
        // there.
        std::string bytes;
        Entries expected;
    } cases[] = {
        {"2 3 4", block("2", "a") + block("3", "b") + block("4", "c"), {}},
        {"1 2 4 5",
         block("1", "a") + block("2", "b") + block("4", "c") + block("5", "d"),
         {entry("a"), entry("b")}},
        {"1 1 2", block("1", "a") + block("1", "b") + block("2", "c"), {entry("a"), entry("c")}},
        {"numbers written otherwise",
         block("01", "a") + block(" 1", "b") + block("1 ", "c") + block("+1", "d") +
             block("1", "e"),
         {entry("e")}},
        {"stray lines between blocks",
         "junk\r\n\r\n" + block("1", "a") + "3\r\nmore junk\r\n" + block("2", "b"),
         {entry("a"), entry("b")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFresh(c.bytes), c.expected);
    }
}

// A block is a number, a time line and at most two texts. A third text is passed over in the
// search for the next number, and the next number may follow a text directly, without an empty
// line.
TEST_F(Reader, BlockShapes) {
    // The time fields are taken by column, not by their separators: in "00.00.01,500 ==>
    // 00-00-02,000" the digits stand where they do in the usual form, which is 29 characters long,
    // and the rest of the line is ignored. A fresh read does not check the order of the times, so
    // a finish before its start is kept as it is.
    const struct {
        const char* name;
        std::string bytes;
        Entries expected;
    } cases[] = {
        {"no empty line between blocks",
         lines({"1", "00:00:01:000 --> 00:00:02:000", "A", "2", "00:00:03:000 --> 00:00:04:000",
                "B", "B2", "3", "00:00:05:000 --> 00:00:06:000", "C"}),
         {makeEntry("00:00:01:000", "00:00:02:000", "A"),
          makeEntry("00:00:03:000", "00:00:04:000", "B", "B2"),
          makeEntry("00:00:05:000", "00:00:06:000", "C")}},
        {"three text lines",
         lines({"1", "00:00:01:000 --> 00:00:02:000", "A", "B", "C", "", "2",
                "00:00:03:000 --> 00:00:04:000", "D", ""}),
         {makeEntry("00:00:01:000", "00:00:02:000", "A", "B"),
          makeEntry("00:00:03:000", "00:00:04:000", "D")}},
        {"separators other than colons, text after column 29",
         lines({"1", "00.00.01,500 ==> 00-00-02,000 X:1 Y:2", "A", ""}),
         {makeEntry("00:00:01:500", "00:00:02:000", "A")}},
        {"time line is the last line",
         "1\r\n00:00:01:000 --> 00:00:02:000",
         {makeEntry("00:00:01:000", "00:00:02:000")}},
        {"text line is the last line",
         "1\r\n00:00:01:000 --> 00:00:02:000\r\nA\r\n",
         {makeEntry("00:00:01:000", "00:00:02:000", "A")}},
        {"times out of order and overlapping",
         lines({"1", "00:00:05:000 --> 00:00:01:000", "A", "", "2", "00:00:00:000 --> 00:00:09:000",
                "B", "", "3", "00:00:02:000 --> 00:00:03:000", "C", ""}),
         {makeEntry("00:00:05:000", "00:00:01:000", "A"),
          makeEntry("00:00:00:000", "00:00:09:000", "B"),
          makeEntry("00:00:02:000", "00:00:03:000", "C")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readFresh(c.bytes), c.expected);
    }
}

TEST_F(Reader, LastLineIsNeverTakenAsANumberLine) {
    const std::string block1 = lines({"1", "00:00:01:000 --> 00:00:02:000", "A", ""});
    const Entries first = {makeEntry("00:00:01:000", "00:00:02:000", "A")};
    // Without a following line "2" is passed over quietly. A line end after it changes nothing,
    // since it ends the line "2" and does not begin another.
    EXPECT_EQ(readFresh(block1 + "2"), first);
    EXPECT_EQ(readFresh(block1 + "2\r\n"), first);
    EXPECT_EQ(readFresh("1"), Entries{});
    EXPECT_EQ(readFresh("1\r\n"), Entries{});
    EXPECT_EQ(readFresh(""), Entries{});
    // With anything after it, even a line end, it is a number line.
    m_list.clear();
    // The second CR LF makes an empty line after "2". It is taken as the time line, and its empty
    // hour field is no integer.
    EXPECT_THAT([&] { read(block1 + "2\r\n\r\n"); }, throwsNotAnInteger(""));
    EXPECT_EQ(entriesOf(m_list), first);
}

// Each field is cut out by its columns and must convert as a whole; the first one that fails is
// quoted in the error and ends the reading. Blocks read before it stay in the list.
TEST_F(Reader, TimeFieldThatIsNotAnIntegerStopsTheReading) {
    const std::string block1 = lines({"1", "00:00:01:000 --> 00:00:02:000", "A", ""});
    // A line that is too short gives an empty field: "00:00:03" has no milliseconds. With a
    // one-digit hour the first two columns hold "0:", and that is what gets quoted. In the last
    // case the three columns of the milliseconds hold "0 7", reported before the "xx" of the
    // finish.
    const struct {
        const char* timeLine;
        const char* bad;
    } cases[] = {
        {"00:00:03:000 --> 00:00:04", ""},
        {"00:00:03", ""},
        {"", ""},
        {"0:00:03:000 --> 00:00:04:000", "0:"},
        {"00:00:03:000 --> 00:00:0x:000", "0x"},
        // Start fields go before finish fields.
        {"00:00:03:0 7 --> xx:00:04:000", "0 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeLine);
        m_list.clear();
        EXPECT_THAT(
            [&] {
                read(block1 + lines({"2", c.timeLine, "B", "", "3", "00:00:05:000 --> x"}));
            },
            throwsNotAnInteger(c.bad));
        // Block 2 has a number and a text but leaves no half-filled entry behind.
        EXPECT_EQ(entriesOf(m_list), Entries{makeEntry("00:00:01:000", "00:00:02:000", "A")});
    }
}

TEST_F(Reader, SecondTextLikeTheNextNumberStartsTheNextBlock) {
    // "2" is taken as block 2's number and the empty line after it as block 2's time line.
    EXPECT_THAT(
        [&] {
            read(lines({"1", "00:00:01:000 --> 00:00:02:000", "A", "2", ""}));
        },
        throwsNotAnInteger(""));
    // Block 1 was complete with its single text when "2" was taken as a number, so it is kept
    // although the read fails.
    EXPECT_EQ(entriesOf(m_list), Entries{makeEntry("00:00:01:000", "00:00:02:000", "A")});
}

// An append takes its first number from the file's first line and counts on from there. Each block
// must start later than the finish of the entry that was last in the list before the read; the
// first that does not ends the read with false, and the blocks added before it remain.
TEST_F(Reader, AppendStartsAtTheFirstLinesNumberAndAfterTheLastFinish) {
    const SubtitleEntry existing = makeEntry("00:00:01:000", "00:00:10:000", "old");
    // The limit here is 10:000. A start equal to it is already too early, and so is 9:999 in the
    // third case, where A stays and C is never reached. In the fourth "05" sets the expected
    // number to 5, but no line reads "5", so nothing is added and the result is still true: false
    // is only for a block that starts too early.
    const struct {
        const char* name;
        std::string bytes;
        bool result;
        Entries added;
    } cases[] = {
        {"numbering from 5",
         lines({"5", "00:00:10:001 --> 00:00:20:000", "A", "", "6", "00:00:10:500 --> 00:00:11:000",
                "B", "", "8", "00:00:30:000 --> 00:00:31:000", "C", ""}),
         true,
         // B starts before A ends: only the list's last finish counts.
         {makeEntry("00:00:10:001", "00:00:20:000", "A"),
          makeEntry("00:00:10:500", "00:00:11:000", "B")}},
        {"start equal to the last finish",
         lines({"1", "00:00:10:000 --> 00:00:11:000", "A", ""}),
         false,
         {}},
        {"later block too early",
         lines({"3", "00:00:11:000 --> 00:00:12:000", "A", "", "4", "00:00:09:999 --> 00:00:13:000",
                "B", "", "5", "00:00:14:000 --> 00:00:15:000", "C", ""}),
         false,
         {makeEntry("00:00:11:000", "00:00:12:000", "A")}},
        {"05 converts to 5, but the line 05 is not 5",
         lines({"05", "00:00:11:000 --> 00:00:12:000", "A", "", "6",
                "00:00:13:000 --> 00:00:14:000", "B", ""}),
         true,
         {}},
        {"negative numbering",
         lines({"-1", "00:00:11:000 --> 00:00:12:000", "A", "", "0",
                "00:00:13:000 --> 00:00:14:000", "B", ""}),
         true,
         {makeEntry("00:00:11:000", "00:00:12:000", "A"),
          makeEntry("00:00:13:000", "00:00:14:000", "B")}},
        {"only a number", "7", true, {}},
        {"byte-order mark and LF line ends",
         "\xEF\xBB\xBF" + lines({"2", "00:00:11:000 --> 00:00:12:000", "A", ""}, "\n"),
         true,
         {makeEntry("00:00:11:000", "00:00:12:000", "A")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with the one existing entry, whose finish sets the limit.
        m_list.clear();
        m_list.append(existing);
        EXPECT_EQ(read(c.bytes, ReadMode::Append), c.result);
        Entries expected = {existing};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(entriesOf(m_list), expected);
    }
}

// Two things can fail at the start of an append, and their order shows in the error: the first
// line is converted, and only then is the last entry looked up.
TEST_F(Reader, AppendConvertsTheFirstLineBeforeLookingAtTheList) {
    const std::string good = lines({"1", "00:00:11:000 --> 00:00:12:000", "A", ""});
    // The number is good, so the empty list is what fails: its last index is its count less one,
    // hence -1.
    EXPECT_THAT([&] { read(good, ReadMode::Append); },
                ThrowsMessage<ListIndexError>(StrEq("List index out of bounds (-1)")));
    // The list is empty here too, but the bad number is reported, since it is met first.
    EXPECT_THAT([&] { read("x1\r\n" + good, ReadMode::Append); }, throwsNotAnInteger("x1"));
    // An empty file has an empty first line, which is no integer. A fresh read of the same file
    // gives an empty list and no error.
    EXPECT_THAT([&] { read("", ReadMode::Append); }, throwsNotAnInteger(""));
    EXPECT_EQ(m_list.count(), 0);

    const SubtitleEntry existing = makeEntry("00:00:01:000", "00:00:02:000", "old");
    m_list.append(existing);
    // A space after the digits is enough to make the number invalid.
    EXPECT_THAT([&] { read("1 \r\n" + good, ReadMode::Append); }, throwsNotAnInteger("1 "));
    EXPECT_THAT([&] { read("", ReadMode::Append); }, throwsNotAnInteger(""));
    EXPECT_EQ(entriesOf(m_list), Entries{existing});
}

TEST_F(Reader, FilesThatCannotBeReadLeaveTheListAlone) {
    fs::create_directory(m_dir.path() / "folder");
    const std::string file = m_dir.write("file", "1\r\n");
    // The name of 256 letters is one longer than the 255 bytes that Linux file systems commonly
    // allow. "file/sub.srt" uses a regular file as a folder. Both count as invalid names, as does
    // a missing folder, while a missing file in an existing folder is "not found".
    const struct {
        std::string name;
        const char* message;
        int code;
    } cases[] = {
        {m_dir.file("missing.srt"), "File not found", 2},
        {m_dir.file("missing/sub.srt"), "Invalid filename", 3},
        {m_dir.file("file/sub.srt"), "Invalid filename", 3},
        {m_dir.file(std::string(256, 'n')), "Invalid filename", 3},
        {m_dir.file("folder"), "File access denied", 5},
    };
    const SubtitleEntry existing = makeEntry("00:00:01:000", "00:00:02:000", "old");
    m_list.append(existing);
    for (const auto& c : cases) {
        for (const ReadMode mode : {ReadMode::Fresh, ReadMode::Append}) {
            SCOPED_TRACE(c.name);
            try {
                readSubtitleFile(c.name, m_list, m_charset, mode);
                ADD_FAILURE() << "no error";
            } catch (const IoError& error) {
                EXPECT_STREQ(error.what(), c.message);
                EXPECT_EQ(error.code(), c.code);
            }
            // An append must not have touched the list either: the error comes before any entry is
            // added.
            EXPECT_EQ(entriesOf(m_list), Entries{existing});
        }
    }
}

TEST_F(Reader, UnreadableFileIsAccessDenied) {
    const std::string name = m_dir.write("locked.srt", lines(helloGoodMorningLines));
    // The owner may write the file but not read it.
    ASSERT_EQ(::chmod(name.c_str(), 0200), 0);
    // Root may read a file whatever its mode, so under root the mode alone would not cause the
    // error. The object has to live until the read is done.
    const AsPlainUser user(m_dir.path());
    EXPECT_THAT([&] { readSubtitleFile(name, m_list, m_charset, ReadMode::Fresh); },
                ThrowsMessage<IoError>(StrEq("File access denied")));
    EXPECT_EQ(m_list.count(), 0);
}

// Lines, CR LF pairs and the byte-order mark split across the reader's buffer must read as they
// do with one buffer for the whole file.
TEST_F(Reader, BufferBoundariesDoNotChangeWhatIsRead) {
    // Longer than any of the buffers below, so one line has to be put together from many reads.
    const std::string longText(100, 'x');
    // In the fourth case the line after the first time line is empty. It is taken as the first
    // text, not as the end of the block, so "B2" becomes the second. The last case is a byte-order
    // mark cut short: it is treated as an ordinary line and gives no entry and no error.
    const struct {
        std::string bytes;
        Entries expected;
    } cases[] = {
        {lines(helloGoodMorningLines, "\r\n"), helloGoodMorning},
        {lines(helloGoodMorningLines, "\r"), helloGoodMorning},
        {"\xEF\xBB\xBF" + lines(helloGoodMorningLines, "\n"), helloGoodMorning},
        {"1\r00:00:00:500 --> 00:00:02:250\r\n\r\nB2\n\r\n2\r\n00:01:03:000 --> 00:01:04:500\r" +
             longText + "\r\n" + longText + "\r\r\n3\n00:02:00:000 --> 00:02:01:000\r\n",
         {makeEntry("00:00:00:500", "00:00:02:250", "", "B2"),
          makeEntry("00:01:03:000", "00:01:04:500", longText, longText),
          makeEntry("00:02:00:000", "00:02:01:000")}},
        {lines({"1", "00:00:01:000 --> 00:00:02:000", "A", "", "2", "00:00:03:000 --> 00:00:04:000",
                "B\x1A", "", "3", "00:00:05:000 --> 00:00:06:000", "C", ""}),
         {makeEntry("00:00:01:000", "00:00:02:000", "A"),
          makeEntry("00:00:03:000", "00:00:04:000", "B")}},
        {"\xEF\xBB", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // The same bytes are first read through the usual path, so a failure here is not one of
        // buffer size.
        EXPECT_EQ(readFresh(c.bytes), c.expected);
        const std::string name = m_dir.write("chunked.srt", c.bytes);
        // One byte at a time splits each CR LF and the byte-order mark at every place; the other
        // sizes move the boundaries to different spots.
        for (const std::size_t chunk : {1, 2, 3, 7}) {
            SCOPED_TRACE(testing::Message() << "chunk " << chunk);
            // The test opens the descriptor and closes it after the read, so readSubtitleFd must
            // leave it open.
            const int fd = ::open(name.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            EntryList chunked;
            TextCharset charset = TextCharset::utf8();
            EXPECT_TRUE(readSubtitleFd(fd, name, chunked, charset, ReadMode::Fresh, chunk));
            ::close(fd);
            EXPECT_EQ(entriesOf(chunked), c.expected);
        }
    }
}

// Only a regular file is read, and opening never waits: a FIFO nobody writes to would block, and
// /dev/zero would be read until memory runs out. Each read runs in a child under an alarm, so a
// reader that blocks fails here instead of hanging the suite.
TEST_F(Reader, RefusesWhatIsNotARegularFileWithoutWaiting) {
    ASSERT_EQ(::mkfifo(m_dir.file("fifo").c_str(), 0666), 0);
    // Binding creates the socket's name in the folder, and the name stays after the close, so the
    // reader meets a socket nobody listens on.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_dir.file("socket").c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    // The link leads to the FIFO, so the kind of file has to be judged on what is opened and not
    // on the name.
    fs::create_symlink(m_dir.file("fifo"), m_dir.path() / "link to fifo");

    for (const std::string& name : {m_dir.file("fifo"), m_dir.file("socket"),
                                    std::string("/dev/zero"), m_dir.file("link to fifo")}) {
        for (const ReadMode mode : {ReadMode::Fresh, ReadMode::Append}) {
            SCOPED_TRACE(name);
            // An append looks up the list's last entry, so the list must not be empty.
            m_list.append(makeEntry("00:00:01:000", "00:00:02:000"));
            // The result comes back as text because the child is a process of its own: what it
            // does to m_list is not seen here.
            const ChildOutcome read = inChild(
                [&] {
                    try {
                        readSubtitleFile(name, m_list, m_charset, mode);
                        return std::string("read");
                    } catch (const IoError& error) {
                        return std::string(error.text());
                    }
                },
                2);
            // A reader that waits is ended by the alarm's signal, which is not a normal exit, so
            // that case fails here.
            EXPECT_TRUE(read.exitedNormally()) << "status " << read.status;
            EXPECT_EQ(read.report, "File access denied");
        }
    }
}

// Text quoted from a file stays short, and whole: a NUL byte does not end the message.
TEST_F(Reader, MessagesQuoteAShortAndWholeText) {
    // At most 100 bytes are quoted, then "..." marks the cut. 100 digits are quoted in full
    // without it; one more byte, the "x", is dropped and the dots appear.
    const std::string hundred(100, '7');
    const struct {
        const char* what;
        // The s suffix on the last case's time line keeps the bytes after the NUL, where a plain
        // literal would end. The first two columns, "0" and the NUL, are the hour field and have
        // to be quoted as both.
        std::string bytes;
        ReadMode mode;
        std::string message;
    } cases[] = {
        {"a first line of 16 MiB", std::string(16 << 20, '9') + "\r\n", ReadMode::Append,
         "'" + std::string(100, '9') + "...' is not a valid integer value"},
        {"a first line of 101 bytes", hundred + "x\r\n", ReadMode::Append,
         "'" + hundred + "...' is not a valid integer value"},
        {"a first line of 100 bytes", hundred + "\r\n", ReadMode::Append,
         "'" + hundred + "' is not a valid integer value"},
        {"a NUL in a time field", lines({"1", "0\0:00:01:000 --> 00:00:02:000"s, "text"}),
         ReadMode::Fresh, "'0\0' is not a valid integer value"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_list.clear();
        // The cases that append fail on their first line, before this entry is needed; it keeps
        // the list as an append expects it.
        m_list.append(makeEntry("00:00:01:000", "00:00:02:000"));
        try {
            read(c.bytes, c.mode);
            ADD_FAILURE() << "no error";
        } catch (const IntegerConversionError& error) {
            // Compares text() with its full length; read as a C string, the message would stop at
            // the NUL.
            EXPECT_EQ(error.text(), c.message);
        }
    }
}
