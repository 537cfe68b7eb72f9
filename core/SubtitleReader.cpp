#include "core/SubtitleReader.h"

#include "core/CharsetDetector.h"
#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/LineReader.h"
#include "core/storage/HeapAdvice.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The decimal text a number line must show exactly.
class ExpectedNumber {
public:
    explicit ExpectedNumber(long long value) { set(value); }
    void next() { set(m_value + 1); }
    bool matches(std::string_view line) const { return line == std::string_view(m_text, m_size); }

private:
    void set(long long value) {
        m_value = value;
        m_size = static_cast<std::size_t>(std::to_chars(m_text, m_text + sizeof m_text, value).ptr -
                                          m_text);
    }
    long long m_value = 0;
    char m_text[24]{};
    std::size_t m_size = 0;
};

// Hands entries to the list in batches: one lock per batch instead of one per entry. The caller
// flushes on every way out, so a failure still leaves every entry read before it in the list.
class BatchAppender {
public:
    explicit BatchAppender(EntryList& list) : m_list(list), m_batch(list) {}

    // The texts go straight into the list's blocks.
    ByteString keep(std::string_view text) { return m_batch.keep(text); }
    void add(SubtitleEntry&& entry) {
        m_batch.add(std::move(entry));
        if (m_batch.size() == kBatch)
            flush();
    }
    void flush() {
        m_list.appendAll(m_batch);
        m_heap.adviseNewHeap();
    }

private:
    static constexpr std::size_t kBatch = 1024;
    EntryList& m_list;
    EntryList::Batch m_batch;
    HugePageAdvisor m_heap;
};

// A number line is at most 20 bytes, so the current line keeps no more than this: a longer
// line can never match, and a line of a gigabyte is not copied.
constexpr std::size_t kLongestNumberLine = 24;

struct BlockReader {
    LineReader& input;
    std::string current;
    ExpectedNumber expected;
    bool append;
    double lastFinish;
    CharsetDetector& detector;
    bool& linesSkipped;

    void setCurrent(std::string_view line) { current.assign(line.substr(0, kLongestNumberLine)); }

    // Returns false when append mode meets a block that starts too early.
    bool run(BatchAppender& out) {
        while (input.hasInput()) {
            if (!expected.matches(current)) {
                setCurrent(input.readLine());
                continue;
            }
            expected.next();

            SubtitleEntry entry;
            const std::string_view timeLine = input.readLine();
            // Filled in place: the reader's hottest lines.
            entry.startDigits = digitsFromText(timeLine, 1);
            entry.finishDigits = digitsFromText(timeLine, 18);
            entry.setSecondsFromDigits();
            entry.firstLine = out.keep(input.readLine());
            detector.feed(entry.firstLine);

            // A line that shows the next number starts the next block, even where a second text
            // line could stand.
            const std::string_view line = input.readLine();
            bool thirdLine = false;
            if (expected.matches(line)) {
                setCurrent(line);
            } else {
                entry.secondLine = out.keep(line);
                detector.feed(line);
                setCurrent(input.readLine());
                // Text right after a second line, before the end of the block, is a third line.
                thirdLine =
                    !entry.secondLine.empty() && !current.empty() && !expected.matches(current);
            }

            if (append && lastFinish >= entry.startSeconds)
                return false;
            out.add(std::move(entry));
            // Told only of entries that were kept.
            linesSkipped |= thirdLine;
        }
        return true;
    }
};

// Moves the entries read from a file into the list, their texts turned from the file's character
// set into the list's. Raises CharsetError at the first text the list's set cannot hold; the
// entries before it are moved.
void moveConverted(const EntryList& incoming, const TextCharset& from, EntryList& list,
                   const TextCharset& to) {
    const bool sameSet = from == to;
    BatchAppender out(list);
    try {
        for (const SubtitleEntry& read : incoming) {
            SubtitleEntry entry = read;
            if (!sameSet) {
                const std::optional<std::string> text = to.fromUtf8(from.toUtf8(read.firstLine));
                const std::optional<std::string> text2 = to.fromUtf8(from.toUtf8(read.secondLine));
                if (!text || !text2)
                    throw CharsetError();
                entry.firstLine = out.keep(*text);
                entry.secondLine = out.keep(*text2);
            }
            out.add(std::move(entry));
        }
    } catch (...) {
        out.flush();
        throw;
    }
    out.flush();
}

} // namespace

bool readSubtitleFd(int fd, const std::string& fileName, EntryList& list, TextCharset& charset,
                    ReadMode mode, std::size_t chunk, ReadReport* report,
                    const CharsetFallback& fallback) {
    LineReader input(fd, fileName, chunk);
    const std::string_view first = input.readLine();

    const bool append = mode == ReadMode::Append;
    long long firstNumber = 1;
    if (append) {
        // The first line's number is converted before the list is looked at.
        try {
            firstNumber = parseInteger(first);
        } catch (const IntegerConversionError&) {
            throw IntegerConversionError::quotingStart(first).quotingIn(charset);
        }
    }
    const double lastFinish = append ? list.last().finishSeconds : 0.0;

    CharsetDetector detector(fallback);
    bool linesSkipped = false;
    BlockReader reader{input,    {},          ExpectedNumber(firstNumber), append, lastFinish,
                       detector, linesSkipped};
    reader.setCurrent(first);
    // An appended file's texts are read apart, to be turned into the list's character set once
    // the file's own is known.
    EntryList incoming;
    BatchAppender out(append ? incoming : list);
    // Whatever the way out, the entries read so far count, in the right character set.
    const auto finish = [&] {
        out.flush();
        if (report)
            report->linesSkipped |= linesSkipped;
        const TextCharset fileCharset = [&] {
            if (input.decodesUtf16())
                return TextCharset::utf8();
            // A file appended to a list in a single-byte set is in that set unless it is UTF-8:
            // what little text it may have says less than the list does.
            if (append && !charset.isUtf8() && !detector.isUtf8())
                return charset;
            return detector.result();
        }();
        if (append)
            moveConverted(incoming, fileCharset, list, charset);
        else
            charset = fileCharset;
    };
    bool complete = false;
    try {
        complete = reader.run(out);
    } catch (const IntegerConversionError& error) {
        finish();
        // A time field quoted from the file reads in the list's set, which finish() has settled.
        throw error.quotingIn(charset);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return complete;
}

Fd openRegularFile(const std::string& fileName) {
    Fd file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) // ENXIO: a socket, or a device with nothing behind it
        throw IoError::fromErrno(errno == ENXIO ? EACCES : errno, fileName);
    const int fd = file.get();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw IoError::fromErrno(errno, fileName);
    if (!S_ISREG(st.st_mode))
        throw IoError(IoCode::AccessDenied);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return file;
}

bool readSubtitleFile(const std::string& fileName, EntryList& list, TextCharset& charset,
                      ReadMode mode, ReadReport* report, const CharsetFallback& fallback) {
    const Fd file = openRegularFile(fileName);
    const int fd = file.get();
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return readSubtitleFd(fd, fileName, list, charset, mode, LineReader::kDefaultChunk, report,
                          fallback);
}
