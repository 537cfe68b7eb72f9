#pragma once

#include "core/ChangeRecord.h"
#include "core/CharsetDetector.h"
#include "core/DocumentListener.h"
#include "core/EntryList.h"
#include "core/Export.h"
#include "core/Retiming.h"
#include "core/TimeShift.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class AddOutcome {
    Added,
    StartNotBeforeFinish,
    // A line holds a character that the list's character set has no byte for.
    NotInCharset,
    // The interval meets another entry's.
    Overlap,
};

enum class RemoveOutcome { Removed, ListWasEmpty };

enum class RetimeOutcome {
    Retimed,
    StartNotBeforeFinish,
    // The interval would meet a neighbour's, or pass it.
    Overlap,
};

// New lines for one entry, in the list's character set.
struct TextReplacement {
    int index = 0;
    std::string firstLine;
    std::string secondLine;
};

enum class AppendOutcome {
    Appended,
    // A block did not start after the list's last finish; the blocks before it were added.
    StoppedAtTimeOrder,
};

// The subtitle being edited: its entries in their character set, the entry being composed,
// whether a subtitle file was opened in this run, and the shift amount last chosen. Its commands
// say how they went; the caller tells the user. Failures (a field that is no number, a list
// index, a file) are raised as UserError, and what a command changed before one stays changed.
// Listeners learn of every change of the entries, also of the part done before a failure.
class SubtitleDocument {
public:
    // `fallback` decides the character set of files whose text says too little.
    explicit SubtitleDocument(CharsetFallback fallback = {}) : m_fallback(std::move(fallback)) {}
    SubtitleDocument(const SubtitleDocument&) = delete;
    SubtitleDocument& operator=(const SubtitleDocument&) = delete;

    const EntryList& entries() const { return m_entries; }
    int count() const { return m_entries.count(); }
    // The character set of every text in the list: UTF-8 until a file says otherwise.
    const TextCharset& charset() const { return m_charset; }
    bool isOpened() const { return m_opened; }
    const ShiftAmount& shiftAmount() const { return m_shift; }
    const SubtitleEntry& pendingEntry() const { return m_pending; }
    // What decides the character set of a file whose text says too little.
    const CharsetFallback& charsetFallback() const { return m_fallback; }

    // Makes an entry of two typed time texts and two lines, all UTF-8, and puts it at its place
    // in time. The times are read first, the start before the finish, by characters.
    AddOutcome addEntry(std::string_view startText, std::string_view finishText,
                        std::string_view firstLine, std::string_view secondLine);
    // Replaces the entry at `index` with one made as addEntry() makes it, checked as addEntry()
    // checks it except that the entry it replaces is no overlap; the new entry goes to its own
    // place in time. Raises ListIndexError, before anything else, when there is no entry at
    // `index`.
    AddOutcome replaceEntry(int index, std::string_view startText, std::string_view finishText,
                            std::string_view firstLine, std::string_view secondLine);
    // Removes the entry at `index`; raises ListIndexError when there is none, unless the list
    // is empty.
    RemoveOutcome removeEntry(int index);
    // Raises ListIndexError when there is no entry at `index`.
    const SubtitleEntry& entryAt(int index) const { return m_entries.at(index); }
    // Gives the entry at `index` new times and keeps its place in the list: the start must come
    // after the previous entry's finish and the finish no later than the next entry's start, as
    // for an entry added there. Raises ListIndexError when there is no entry at `index`.
    RetimeOutcome retimeEntry(int index, const TimeDigits& start, const TimeDigits& finish);
    // Gives each entry that `times` names its new times, in normal form, as one change. `times`
    // ascend by index and hold times that checkNewTimes() accepts. Raises ListIndexError, before
    // anything changes, when an index names no entry.
    void retimeEntries(std::span<const NewTimes> times);
    // Puts an entry at the end of the list as it is, with no test.
    void appendEntry(const SubtitleEntry& entry);
    // Gives each entry named its new lines, all in one change that is taken back as one. The
    // indexes ascend, each at most once. Raises ListIndexError, before anything changes, when an
    // index names no entry.
    void replaceTexts(const std::vector<TextReplacement>& replacements);

    // An empty list in UTF-8, and from now on the document counts as opened.
    void startNewList();
    // Reads a subtitle file into the list, after startNewList().
    void readFile(const std::string& fileName);
    // Reads a recovery copy into the list, after startNewList(), in the set the copy was written
    // in; `notedCharset` is the set its notes name, for copies of earlier versions.
    void readRecoveryCopy(const std::string& fileName, std::string_view notedCharset);
    // The same from `file`, open from its start on the copy that `fileName` names in errors.
    void readRecoveryCopy(int file, const std::string& fileName, std::string_view notedCharset);
    // Adds the entries of a second file behind the list's last one.
    AppendOutcome appendFile(const std::string& fileName);
    // Whether the last reading, finished or not, skipped lines past an entry's second.
    bool lastReadSkippedLines() const { return m_linesSkipped; }

    void setShiftAmount(ShiftAmount amount) { m_shift = std::move(amount); }
    // Moves every entry by the shift amount, all or nothing.
    void shiftEntries();

    // Writes the list as a subtitle file, replacing whatever file has the name.
    void save(const std::string& fileName) const;
    // Writes the list in a standard format, in UTF-8, as safely as save(); says what it left out.
    ExportReport exportTo(const std::string& fileName, ExportFormat format) const;
    // Replaces the list with entries in UTF-8, as startNewList() and readFile() would; their
    // texts may be borrowed from storage that the caller keeps until this returns.
    void takeImported(std::vector<SubtitleEntry> entries);

    // From now on every change of the entries is recorded, up to stopRecording(), which hands
    // over what was recorded. Taking changes back and making them again records nothing.
    void startRecording();
    ChangeRecord stopRecording();

    // A listener stays until it is removed; it must be removed before it goes.
    void addListener(DocumentListener& listener);
    void removeListener(DocumentListener& listener);

private:
    friend struct DocumentEdits;

    // Each tells the listeners and records nothing.
    void insertAt(int index, const SubtitleEntry& entry);
    void eraseAt(int index);
    // Moves the last `count` entries into `into`, which is empty, as copies.
    void moveLastInto(int count, EntryList& into);
    // Appends copies of the entries of `from`, and empties it.
    void appendCopiesOf(EntryList& from);
    // The list and its character set trade places with `other`'s.
    void tradeList(std::shared_ptr<FormerEntries>& other);
    void giveTimes(int index, const EntryTimes& times);
    // The entries at `indexes` trade their lines with those in `bytes`, which holds each entry's
    // first and second line one after the other, ending where `ends` says.
    void tradeTexts(const std::vector<int>& indexes, std::string& bytes,
                    std::vector<std::size_t>& ends);
    void tellAllChanged();
    // The part of addEntry() and replaceEntry() before the entry finds its place: the pending
    // entry made of the texts, or why it cannot be.
    std::optional<AddOutcome> composeEntry(std::string_view startText, std::string_view finishText,
                                           std::string_view firstLine, std::string_view secondLine);
    void record(std::unique_ptr<EntryChange> change);
    // An empty list whose former entries `former` receives.
    void clearInto(std::shared_ptr<FormerEntries>& former);

    template <class Call>
    void tell(Call&& call) {
        for (DocumentListener* listener : m_listeners)
            call(*listener);
    }
    // Tells of the entries a reading added from `first` on, whatever the way out of it.
    template <class Reading>
    auto read(Reading&& reading);

    const CharsetFallback m_fallback;
    EntryList m_entries;
    TextCharset m_charset = TextCharset::utf8();
    SubtitleEntry m_pending;
    bool m_opened = false;
    bool m_linesSkipped = false;
    ShiftAmount m_shift;
    std::vector<DocumentListener*> m_listeners;
    std::unique_ptr<ChangeRecord> m_record;
};
