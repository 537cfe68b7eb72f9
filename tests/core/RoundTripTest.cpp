/*
 * Subtitle lists are written to a temporary file, read back into a new list and compared entry by
 * entry. The first test does this with 400 short random lists whose texts may look like the
 * format's own number and time lines. The second uses 3000 predictable entries, then damages one
 * time line in the written file and checks that the read throws and leaves the entries before it
 * in the list.
 */
#include "core/Errors.h"
#include "core/SubtitleReader.h"
#include "core/SubtitleWriter.h"
#include "tests/core/TestEntries.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// One generator feeds all draws, so a list depends on the seed and on each draw before it; a draw
// added or moved changes the lists that follow.
class RandomList {
public:
    explicit RandomList(std::uint32_t seed) : m_random(seed) {}

    std::vector<SubtitleEntry> make() {
        std::vector<SubtitleEntry> entries(pick(0, 30));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SubtitleEntry& entry = entries[i];
            // Start and finish are drawn apart, so a finish may lie before its start.
            entry.setTimes(digitsFromSeconds(anyTime()), digitsFromSeconds(anyTime()));
            entry.firstLine = anyText();
            // A second line that shows the next block's number would be read as that number.
            const std::string nextNumber = std::to_string(i + 2);
            std::string text2;
            // Drawn again until it differs from the next number, "2" for the first entry; an empty
            // text ends the loop at once.
            do
                text2 = pick(0, 2) == 0 ? std::string() : anyText();
            while (text2 == nextNumber);
            entry.secondLine = text2;
        }
        return entries;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // The upper bound is 99:59:59:999 in both branches, the most that two hour digits can show.
    double anyTime() {
        // Whole milliseconds now and then, any position otherwise.
        if (pick(0, 1) == 0)
            return pick(0, 359'999'999) / 1000.0;
        return std::uniform_real_distribution<double>(0, 359'999.999)(m_random);
    }

    std::string anyText() {
        switch (pick(0, 3)) {
        case 0: // a number, as a number line would show it
            return std::to_string(pick(0, 40));
        case 1: // something like a time line
            return "00:00:01:000 --> 00:00:02:000";
        // Two of the four draws, 2 and 3, land here: random bytes, zero and invalid UTF-8 among
        // them, without the line breaks that would split the text.
        default: {
            std::string text(static_cast<std::size_t>(pick(0, 40)), '\0');
            for (char& byte : text) {
                do
                    byte = static_cast<char>(pick(0, 255));
                while (byte == '\r' || byte == '\n' || byte == 26);
            }
            return text;
        }
        }
    }

    std::mt19937 m_random;
};

} // namespace

TEST(RoundTrip, WrittenListsReadBackEntryByEntry) {
    TempFolder dir;
    const std::string name = dir.file("round.srt");
    RandomList lists(12345);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "list " << round);
        const std::vector<SubtitleEntry> entries = lists.make();
        EntryList written;
        for (const SubtitleEntry& entry : entries)
            written.append(entry);

        writeSubtitleFile(written, name);
        EntryList back;
        TextCharset charset = TextCharset::utf8();
        ASSERT_TRUE(readSubtitleFile(name, back, charset, ReadMode::Fresh));

        ASSERT_EQ(back.count(), written.count());
        for (int i = 0; i < back.count(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << i);
            ASSERT_EQ(back.at(i), written.at(i));
        }
    }
}

// Several of the reader's batches and of the list's blocks, numbers of four digits, texts long
// enough to keep their size apart.
TEST(RoundTrip, LongListsComeBackWholeAndAFailureKeepsWhatCameBefore) {
    TempFolder dir;
    const std::string name = dir.file("long.srt");
    EntryList written;
    for (int i = 0; i < 3000; ++i) {
        SubtitleEntry entry;
        entry.setTimes(digitsFromMilliseconds(i * 1000LL),
                       digitsFromMilliseconds(i * 1000LL + 500));
        entry.firstLine = "line " + std::to_string(i);
        if (i % 3 == 0)
            entry.secondLine = std::string(100 + i % 60, static_cast<char>('a' + i % 26));
        written.append(entry);
    }
    writeSubtitleFile(written, name);

    EntryList back;
    TextCharset charset = TextCharset::utf8();
    ASSERT_TRUE(readSubtitleFile(name, back, charset, ReadMode::Fresh));
    ASSERT_EQ(back.count(), written.count());
    for (int i = 0; i < back.count(); ++i)
        ASSERT_EQ(back.at(i), written.at(i)) << "entry " << i;

    // A time line that does not convert, far into the file.
    std::string text = TempFolder::read(name);
    // The pattern is eight characters long: two line breaks of two and the four digits. So block +
    // 8 is the first character of the time line of entry 2500.
    const std::size_t block = text.find("\r\n2500\r\n");
    ASSERT_NE(block, std::string::npos);
    text[block + 8] = 'x';
    back.clear();
    EXPECT_THROW(readSubtitleFile(dir.write("broken.srt", text), back, charset, ReadMode::Fresh),
                 IntegerConversionError);
    // Number 2500 belongs to the entry at index 2499, so 2499 entries stand before it.
    ASSERT_EQ(back.count(), 2499);
    for (int i = 0; i < back.count(); ++i)
        ASSERT_EQ(back.at(i), written.at(i)) << "entry " << i;
}
