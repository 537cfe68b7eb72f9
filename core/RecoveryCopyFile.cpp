/*
 * Writes an entry list as a text that gives the length of each field and line, and reads such a
 * copy back. When writing, the first line, the character set and the count go ahead of the
 * entries, which writeEntry() lays out for saveListWhileUnchanged(). When reading, the first line
 * decides: the exact form runs through readExactCopy() and readEntry(), which draw their bytes
 * from one CopyInput and hand entries to the list in batches, while anything else is rewound and
 * read as a subtitle file. The helpers raise Damaged at the first mismatch, and readRecoveryCopy()
 * turns it into a UserError.
 */
#include "core/RecoveryCopyFile.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/LineReader.h"
#include "core/ListOutput.h"
#include "core/Messages.h"
#include "core/storage/HeapAdvice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// readRecoveryCopy() tells the two forms apart by this line alone, so a change to the layout needs
// another text here; otherwise the reader would take copies in the old layout for its own.
constexpr std::string_view kFirstLine = "Vantrel recovery copy 2";
constexpr std::string_view kCharset = "charset ";
constexpr std::string_view kEntries = "entries ";
// The widest each of the eight time fields can be, in the order they are written.
constexpr std::array<std::size_t, 8> kFieldWidths = {2, 2, 2, 3, 2, 2, 2, 3};
// The line of eight one-digit widths and two lengths of at most 20 digits, blanks between; then
// with it the time line of the widest fields.
constexpr std::size_t kLongestLengths = 8 * 2 + 2 * 21;
// The 5 is for " --> " and the ones are for the line ends. writeEntry() asks for this much room
// once and then writes without checking, so anything added to its first two lines must be counted
// here too.
constexpr std::size_t kLongestHead = kLongestLengths + 1 + 2 * kLongestTimeText + 5 + 1;

// Twenty characters hold the largest 64-bit value, 18446744073709551615, so the conversion cannot
// run out of room and its error is not looked at.
char* putNumber(char* at, std::size_t value) {
    return std::to_chars(at, at + 20, value).ptr;
}

// readEntry() goes by the index in this array, 0 to 3 for the start and 4 to 7 for the finish, so
// this order, kFieldWidths and readEntry() have to change together.
std::array<std::string_view, 8> fieldsOf(const SubtitleEntry& entry) {
    return {entry.startDigits.hours,    entry.startDigits.minutes,
            entry.startDigits.seconds,  entry.startDigits.milliseconds,
            entry.finishDigits.hours,   entry.finishDigits.minutes,
            entry.finishDigits.seconds, entry.finishDigits.milliseconds};
}

void writeEntry(const SubtitleEntry& entry, OutputBuffer& out) {
    const std::array<std::string_view, 8> fields = fieldsOf(entry);
    char* at = out.room(kLongestHead);
    for (const std::string_view field : fields) {
        at = putNumber(at, field.size());
        *at++ = ' ';
    }
    at = putNumber(at, entry.firstLine.size());
    *at++ = ' ';
    at = putNumber(at, entry.secondLine.size());
    *at++ = '\n';
    at = putTimeText(at, entry.startDigits);
    std::memcpy(at, " --> ", 5);
    at = putTimeText(at + 5, entry.finishDigits);
    *at++ = '\n';
    // The head was written straight into the buffer's room; it has to be counted as used before
    // putLine() writes to the same buffer.
    out.advance(at);
    putLine(out, entry.firstLine, "\n");
    putLine(out, entry.secondLine, "\n");
}

// Raised where a copy is not as this file writes copies; readRecoveryCopy() tells the user.
class Damaged {};

// A copy read through one buffer, a line or a counted run of bytes at a time. What it gives
// stays valid until the next call.
class CopyInput {
public:
    CopyInput(int fd, const std::string& fileName) : m_fd(fd), m_fileName(fileName) {
        struct stat st {};
        // A failed fstat leaves the size at 0, and counted() then refuses every length, even 0.
        m_size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    }

    // The bytes up to the next LF, which is passed; Damaged when none comes within `longest`.
    std::string_view line(std::size_t longest) {
        // Bytes already looked through, so that a line spread over several reads is not searched
        // from its start again. `start` is taken afresh each turn because fill() may move the
        // bytes.
        std::size_t searched = 0;
        for (;;) {
            const char* start = m_buffer.data() + m_pos;
            const std::size_t held = m_end - m_pos;
            if (const void* lf = std::memchr(start + searched, '\n', held - searched)) {
                const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
                m_pos += length + 1;
                return {start, length};
            }
            searched = held;
            // Asking for one byte more than is held makes fill() read on. A file that ends before
            // the LF is damage, even if its last line looks whole.
            if (held > longest || !fill(held + 1))
                throw Damaged{};
        }
    }

    // The next `size` bytes, then the LF that ends them.
    std::string_view counted(std::size_t size) {
        // A length no file of this size can hold is damage, not a reason to ask for memory.
        if (size >= m_size || !fill(size + 1) || m_buffer[m_pos + size] != '\n')
            throw Damaged{};
        // The view is made only after fill(), which may move the bytes. With size 5, m_pos 100 and
        // "Hello" before the LF, it covers 100 to 104 and m_pos becomes 106; size 0 takes just the
        // LF.
        const std::string_view bytes(m_buffer.data() + m_pos, size);
        m_pos += size + 1;
        return bytes;
    }

    // An empty buffer says only that nothing read is left over, so one more byte is asked for to
    // learn whether the file has ended.
    bool atEnd() { return m_pos == m_end && !fill(1); }

private:
    // Makes at least `wanted` bytes ready to be taken; false when the file ends first.
    bool fill(std::size_t wanted) {
        if (m_end - m_pos >= wanted)
            return true;
        // Too little room behind m_pos: the bytes not yet taken move to the front, and the buffer
        // grows only if that is not enough. With 6 bytes left at the end of the buffer and 10
        // wanted, the 6 move to the start and reading goes on behind them.
        if (m_buffer.size() - m_pos < wanted) {
            std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
            m_end -= m_pos;
            m_pos = 0;
            if (m_buffer.size() < wanted)
                m_buffer.resize(std::max(wanted, 2 * m_buffer.size()));
        }
        while (m_end - m_pos < wanted) {
            const ssize_t got = ::read(m_fd, m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw IoError::fromErrno(errno, m_fileName);
            // There is room for at least one byte here, so 0 means the end of the file and not a
            // full buffer.
            if (got == 0)
                return false;
            m_end += static_cast<std::size_t>(got);
        }
        return true;
    }

    int m_fd;
    const std::string& m_fileName;
    std::uint64_t m_size = 0;
    // The bytes from m_pos up to m_end are read but not yet taken, and m_pos never passes m_end.
    // The buffer starts at 1 MiB, grows for a longer run and does not shrink.
    std::vector<char> m_buffer = std::vector<char>(1 << 20);
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

// The whole text must be one decimal number: "12" gives 12, while "12 ", "-1", an empty text or a
// value beyond 64 bits is damage.
std::uint64_t numberIn(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw Damaged{};
    return value;
}

std::string_view after(std::string_view line, std::string_view prefix) {
    if (!line.starts_with(prefix))
        throw Damaged{};
    return line.substr(prefix.size());
}

// Takes `text` from the start of `rest`, which must hold it.
void expect(std::string_view& rest, std::string_view text) {
    if (!rest.starts_with(text))
        throw Damaged{};
    rest.remove_prefix(text.size());
}

// Cuts by count alone, so a colon among the counted bytes belongs to the field and does not end
// it.
std::string_view take(std::string_view& rest, std::size_t size) {
    if (rest.size() < size)
        throw Damaged{};
    const std::string_view taken = rest.substr(0, size);
    rest.remove_prefix(size);
    return taken;
}

// Reads back the four lines of writeEntry(). From "2 2 2 3 2 2 2 3 5 7" the loop takes the eight
// widths and leaves "5 7", the lengths of the texts; the widths then cut up the time line, and
// runs of 5 and 7 bytes follow.
SubtitleEntry readEntry(CopyInput& in, EntryList::Batch& batch) {
    std::string_view lengths = in.line(kLongestLengths);
    std::array<std::size_t, 8> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const std::size_t blank = lengths.find(' ');
        widths[i] = numberIn(lengths.substr(0, blank));
        // The missing blank must be caught before the next step, where npos + 1 would wrap to 0
        // and the same number would be read again. A width of 0 passes, for an empty field.
        if (widths[i] > kFieldWidths[i] || blank == std::string_view::npos)
            throw Damaged{};
        lengths.remove_prefix(blank + 1);
    }
    const std::size_t blank = lengths.find(' ');
    if (blank == std::string_view::npos)
        throw Damaged{};
    // Both lengths become numbers before the next line() call, which may move the bytes `lengths`
    // points at.
    const std::uint64_t firstLength = numberIn(lengths.substr(0, blank));
    const std::uint64_t secondLength = numberIn(lengths.substr(blank + 1));

    std::string_view time = in.line(2 * kLongestTimeText + 5);
    SubtitleEntry entry;
    DigitField<2>* const twoDigits[] = {&entry.startDigits.hours,    &entry.startDigits.minutes,
                                        &entry.startDigits.seconds,  &entry.finishDigits.hours,
                                        &entry.finishDigits.minutes, &entry.finishDigits.seconds};
    // Counts the two-digit fields apart from `i`, which also passes the milliseconds at 3 and 7:
    // field 4 goes to slot 3, the finish hours.
    std::size_t two = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i == 4)
            expect(time, " --> ");
        else if (i > 0)
            expect(time, ":");
        const std::string_view field = take(time, widths[i]);
        if (i == 3)
            entry.startDigits.milliseconds = field;
        else if (i == 7)
            entry.finishDigits.milliseconds = field;
        else
            *twoDigits[two++] = field;
    }
    if (!time.empty())
        throw Damaged{};
    try {
        // So far only the widths were checked; digits that make no number come to light here.
        entry.setSecondsFromDigits();
    } catch (const IntegerConversionError&) {
        throw Damaged{};
    }
    // The first text goes to the batch before the second is read, since counted() may overwrite
    // the bytes of the first.
    entry.firstLine = batch.keep(in.counted(firstLength));
    entry.secondLine = batch.keep(in.counted(secondLength));
    return entry;
}

void readExactCopy(CopyInput& in, EntryList& list, TextCharset& charset) {
    std::optional<TextCharset> set = TextCharset::named(after(in.line(64), kCharset));
    if (!set)
        throw Damaged{};
    // Set before any entry is read, so that a caller left with only the entries before the damage
    // still knows their set.
    charset = *set;
    const std::uint64_t count = numberIn(after(in.line(64), kEntries));
    // One lock for many entries; what was read before damage is handed over too.
    constexpr std::size_t kBatch = 1024;
    HugePageAdvisor heap;
    std::uint64_t read = 0;
    while (read < count) {
        EntryList::Batch batch(list);
        try {
            while (read < count && batch.size() < kBatch) {
                batch.add(readEntry(in, batch));
                ++read;
            }
        } catch (...) {
            // readEntry() throws before add() is reached, so the batch holds complete entries
            // only. If entry 1030 is damaged, the first 1024 are in the list already and these are
            // the 5 after them.
            list.appendAll(batch);
            throw;
        }
        list.appendAll(batch);
        heap.adviseNewHeap();
    }
    // Bytes behind the counted entries are damage as well, though by now every counted entry is in
    // the list.
    if (!in.atEnd())
        throw Damaged{};
}

} // namespace

bool writeRecoveryCopyWhileUnchanged(const EntryList& list, std::uint64_t version,
                                     const TextCharset& charset, const std::string& fileName,
                                     const FileSaver& save) {
    // The count stands ahead of the entries and must match them, as the reader refuses a copy with
    // fewer or more. It is therefore taken only from the list at `version`, the version the save
    // is held to as well.
    std::size_t count = 0;
    const bool unchanged = list.read([&](const EntryList::Entries& all, std::uint64_t now) {
        count = all.size();
        return now == version;
    });
    if (!unchanged)
        return false;
    return saveListWhileUnchanged(
        list, version, fileName, save,
        [&](OutputBuffer& out) {
            out.put(kFirstLine);
            out.put("\n");
            out.put(kCharset);
            out.put(charset.name());
            out.put("\n");
            out.put(kEntries);
            out.put(std::to_string(count));
            out.put("\n");
        },
        writeEntry);
}

void readRecoveryCopy(const std::string& fileName, EntryList& list, TextCharset& charset,
                      std::string_view notedCharset, ReadReport* report,
                      const CharsetFallback& fallback) {
    const Fd file = openRegularFile(fileName);
    readRecoveryCopy(file.get(), fileName, list, charset, notedCharset, report, fallback);
}

void readRecoveryCopy(int file, const std::string& fileName, EntryList& list, TextCharset& charset,
                      std::string_view notedCharset, ReadReport* report,
                      const CharsetFallback& fallback) {
    CopyInput in(file, fileName);
    bool exact = false;
    try {
        exact = in.line(kFirstLine.size()) == kFirstLine;
    } catch (const Damaged&) {
        // a line longer than the first line of a copy: an older copy's
    }
    if (exact) {
        try {
            readExactCopy(in, list, charset);
        } catch (const Damaged&) {
            throw UserError(std::string(messages::kRecoveryCopyDamaged));
        }
        return;
    }
    // Written by an earlier version, in the list's own set, which its notes name.
    if (::lseek(file, 0, SEEK_SET) < 0)
        throw IoError::fromErrno(errno, fileName);
    // When the noted name is no known set, the caller's fallback stays as it is and `charset` is
    // left to the reader.
    const std::optional<TextCharset> noted = TextCharset::named(notedCharset);
    CharsetFallback guided = fallback;
    if (noted)
        guided.chosen = noted;
    const auto relabel = [&] {
        if (noted)
            charset = *noted;
    };
    try {
        readSubtitleFd(file, fileName, list, charset, ReadMode::Fresh, LineReader::kDefaultChunk,
                       report, guided);
    } catch (...) {
        // Entries read before the failure may already be in the list, so the noted set is put in
        // `charset` on this way out too.
        relabel();
        throw;
    }
    relabel();
}
