/*
 * Turns entries into numbered blocks of a time line, text and a closing blank line, and saves them
 * through saveFile(). Both ways of saving format with writeBlock(); one walks the list itself, the
 * other gives saveListWhileUnchanged() a callback for each entry. Numbers follow the order of
 * writing, so each file needs a new BlockNumber.
 */
#include "core/SubtitleWriter.h"

#include "core/ListOutput.h"

#include <cstring>
#include <string_view>

namespace {

// The number of the block, counted up in its decimal text.
class BlockNumber {
public:
    // Starts at "0", so that the first next() gives "1".
    BlockNumber() { m_digits[sizeof m_digits - 1] = '0'; }

    void next() {
        std::size_t i = sizeof m_digits;
        // Trailing nines turn to zeros and carry: "199" becomes "100" here, then "200" below.
        while (i > m_first && m_digits[i - 1] == '9')
            m_digits[--i] = '0';
        // All digits were nines, so the text grows leftwards: "99" is "00" by now and becomes
        // "100".
        if (i == m_first)
            m_digits[--m_first] = '1';
        else
            ++m_digits[i - 1];
    }
    std::string_view text() const { return {m_digits + m_first, sizeof m_digits - m_first}; }

private:
    char m_digits[24];
    std::size_t m_first = sizeof m_digits - 1;
};

// Bounds the number, both times, the arrow and two line ends; a longer head must raise it, since
// writeBlock() copies unchecked.
constexpr std::size_t kLongestHead = 24 + 2 + 2 * kLongestTimeText + 5 + 2;

void writeBlock(const SubtitleEntry& entry, BlockNumber& number, OutputBuffer& out) {
    number.next();
    char* at = out.room(kLongestHead);
    const std::string_view digits = number.text();
    std::memcpy(at, digits.data(), digits.size());
    at += digits.size();
    std::memcpy(at, "\r\n", 2);
    at = putTimeText(at + 2, entry.startDigits);
    std::memcpy(at, " --> ", 5);
    at = putTimeText(at + 5, entry.finishDigits);
    std::memcpy(at, "\r\n", 2);
    out.advance(at + 2);

    putLine(out, entry.firstLine, "\r\n");
    // An empty line here would end the block early.
    if (!entry.secondLine.empty())
        putLine(out, entry.secondLine, "\r\n");
    putLine(out, {}, "\r\n");
}

void writeBlocks(const EntryList& list, OutputBuffer& out) {
    BlockNumber number;
    for (const SubtitleEntry& entry : list)
        writeBlock(entry, number, out);
    out.flush();
}

} // namespace

bool writeSubtitleFileWhileUnchanged(const EntryList& list, std::uint64_t version,
                                     const std::string& fileName, TempFiles tempFiles,
                                     mode_t newFileMode) {
    // Outlives the single calls, so numbering runs on from entry to entry.
    BlockNumber number;
    return saveListWhileUnchanged(
        list, version, fileName,
        [&](const std::function<void(int)>& write) {
            saveFile(fileName, write, tempFiles, newFileMode);
        },
        [](OutputBuffer&) {},
        [&](const SubtitleEntry& entry, OutputBuffer& out) { writeBlock(entry, number, out); });
}

void writeSubtitleFile(const EntryList& list, const std::string& fileName, TempFiles tempFiles) {
    saveFile(
        fileName,
        [&](int fd) {
            OutputBuffer out(fd, fileName);
            writeBlocks(list, out);
        },
        tempFiles);
}
