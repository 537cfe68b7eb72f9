/*
 * Carries out the commands on a subtitle list, tells the listeners what changed and records how to
 * take it back. A command checks its input, changes the list, mostly through small helpers such as
 * insertAt(), eraseAt() and tradeTexts(), and then hands an EntryChange to record(). Undo and redo
 * go through the same helpers, which tell the listeners but record nothing. The changes keep plain
 * indexes, so they hold only for the list as it was at that point: undo must run from the last
 * change to the first, redo from the first to the last.
 */
#include "core/SubtitleDocument.h"

#include "core/RecoveryCopyFile.h"
#include "core/SubtitleReader.h"
#include "core/SubtitleWriter.h"

#include <algorithm>
#include <optional>
#include <utility>

// The changes each command records, and how each is taken back and made again.
struct DocumentEdits {
    static std::size_t entryBytes(const SubtitleEntry& entry) {
        return sizeof(SubtitleEntry) + ByteString::footprint(entry.firstLine.size()) +
               ByteString::footprint(entry.secondLine.size());
    }

    // An entry put in at an index.
    class Inserted : public EntryChange {
    public:
        Inserted(int index, const SubtitleEntry& entry) : m_index(index), m_entry(entry) {}
        void undo(SubtitleDocument& d) override { d.eraseAt(m_index); }
        void redo(SubtitleDocument& d) override { d.insertAt(m_index, m_entry); }
        std::size_t bytes() const override { return entryBytes(m_entry); }

    private:
        int m_index;
        SubtitleEntry m_entry; // owns its texts
    };

    // An entry taken out from an index.
    class Erased : public EntryChange {
    public:
        // An Inserted run the other way round: its redo puts the entry back at the old index, its
        // undo takes it out again.
        Erased(int index, const SubtitleEntry& entry) : m_inserted(index, entry) {}
        void undo(SubtitleDocument& d) override { m_inserted.redo(d); }
        void redo(SubtitleDocument& d) override { m_inserted.undo(d); }
        std::size_t bytes() const override { return m_inserted.bytes(); }

    private:
        Inserted m_inserted;
    };

    // Entries appended behind the first `first` ones. Taken back, they wait in a list of their
    // own; until then they are only in the document.
    class Appended : public EntryChange {
    public:
        explicit Appended(int first) : m_first(first) {}
        // Counts from the end: with 10 entries now and 7 before the append, the last 3 move out.
        // This is right only while nothing else has been put behind them.
        void undo(SubtitleDocument& d) override { d.moveLastInto(d.count() - m_first, m_taken); }
        void redo(SubtitleDocument& d) override { d.appendCopiesOf(m_taken); }
        // Grows once the change has been undone, because only then does m_taken hold entries.
        std::size_t bytes() const override { return sizeof(*this) + m_taken.footprint(); }

    private:
        int m_first;
        EntryList m_taken;
    };

    // The list replaced as a whole: the other one waits here.
    class ListReplaced : public EntryChange {
    public:
        explicit ListReplaced(std::shared_ptr<FormerEntries> other) : m_other(std::move(other)) {}
        // Undo and redo are the same step: tradeList() swaps the document's list with the waiting
        // one and leaves the one that went out in m_other.
        void undo(SubtitleDocument& d) override { d.tradeList(m_other); }
        void redo(SubtitleDocument& d) override { d.tradeList(m_other); }
        std::size_t bytes() const override {
            return sizeof(*this) + sizeof(FormerEntries) + m_other->entries.footprint();
        }

    private:
        std::shared_ptr<FormerEntries> m_other;
    };

    // One entry's times changed in place.
    class Retimed : public EntryChange {
    public:
        Retimed(int index, const EntryTimes& before, const EntryTimes& after)
            : m_index(index), m_before(before), m_after(after) {}
        void undo(SubtitleDocument& d) override { d.giveTimes(m_index, m_before); }
        void redo(SubtitleDocument& d) override { d.giveTimes(m_index, m_after); }
        std::size_t bytes() const override { return sizeof(*this); }

    private:
        int m_index;
        EntryTimes m_before;
        EntryTimes m_after;
    };

    // Many entries retimed at once, kept as milliseconds before and after: a fifth of what
    // as many Retimed would keep. Former times whose digits were in another form than the normal
    // one are kept whole, to be given back exactly.
    class TimesChanged : public EntryChange {
    public:
        struct Item {
            std::int32_t index;
            std::int32_t before[2];
            std::int32_t after[2];
        };
        TimesChanged(std::vector<Item> items, std::vector<std::pair<int, EntryTimes>> unusual)
            : m_items(std::move(items)), m_unusual(std::move(unusual)) {}
        void undo(SubtitleDocument& d) override {
            // The former times written in an unusual form go in after the ones made from
            // milliseconds, which they overwrite, and within the same update, so listeners see
            // only the final times.
            give(d, &Item::before, [&](EntryList::Entries& entries) {
                for (const auto& [index, times] : m_unusual)
                    times.giveTo(entries[static_cast<std::size_t>(index)]);
            });
        }
        void redo(SubtitleDocument& d) override {
            // Nothing to add here: the new times were made from milliseconds in the first place,
            // so they come out the same again.
            give(d, &Item::after, [](auto&) {});
        }
        std::size_t bytes() const override {
            return sizeof(*this) + m_items.capacity() * sizeof(Item) +
                   m_unusual.capacity() * sizeof(m_unusual.front());
        }

    private:
        // `times` chooses between the former and the new pair of each item; `then` runs on the
        // entries before the update ends.
        template <class Then>
        void give(SubtitleDocument& d, std::int32_t (Item::*times)[2], Then&& then) {
            // Without this, front() and back() below would be called on an empty vector.
            if (m_items.empty())
                return;
            d.m_entries.update([&](EntryList::Entries& entries) {
                for (const Item& item : m_items)
                    EntryTimes::fromMilliseconds((item.*times)[0], (item.*times)[1])
                        .giveTo(entries[static_cast<std::size_t>(item.index)]);
                then(entries);
            });
            // The range told runs from the first item to the last, so the items must be in
            // ascending order of index for it to cover them all.
            const int first = m_items.front().index;
            const int last = m_items.back().index;
            d.tell([&](DocumentListener& l) { l.entriesChanged(first, last); });
        }

        std::vector<Item> m_items;
        std::vector<std::pair<int, EntryTimes>> m_unusual;
    };

    // Many entries' lines changed at once; the other lines wait here, packed into one string, so
    // that a change of every entry of a long list costs about what its texts take.
    class TextsReplaced : public EntryChange {
    public:
        TextsReplaced(std::vector<int> indexes, std::string bytes, std::vector<std::size_t> ends)
            : m_indexes(std::move(indexes)), m_bytes(std::move(bytes)), m_ends(std::move(ends)) {}
        // Both directions are one exchange: tradeTexts() puts the waiting lines into the list and
        // leaves the ones it took out in these same members, ready for the next call.
        void undo(SubtitleDocument& d) override { d.tradeTexts(m_indexes, m_bytes, m_ends); }
        void redo(SubtitleDocument& d) override { d.tradeTexts(m_indexes, m_bytes, m_ends); }
        std::size_t bytes() const override {
            return sizeof(*this) + m_indexes.capacity() * sizeof(int) + m_bytes.capacity() +
                   m_ends.capacity() * sizeof(std::size_t);
        }

    private:
        std::vector<int> m_indexes;
        std::string m_bytes;
        std::vector<std::size_t> m_ends;
    };

    // Every entry moved by an amount. Moving them back by it gives every time in its normal
    // form; the times that were in another form are kept to be given back.
    class Shifted : public EntryChange {
    public:
        Shifted(ShiftAmount amount, std::vector<std::pair<int, EntryTimes>> unusual)
            : m_amount(std::move(amount)), m_unusual(std::move(unusual)) {}
        void undo(SubtitleDocument& d) override {
            // Works on a copy with the direction turned, so m_amount stays as it was for redo.
            ShiftAmount back = m_amount;
            back.later = !back.later;
            shiftAllEntries(d.m_entries, back, d.m_charset);
            // Only after the shift back; put in earlier, these times would be moved along with the
            // others.
            d.m_entries.update([&](EntryList::Entries& entries) {
                for (const auto& [index, times] : m_unusual)
                    times.giveTo(entries[static_cast<std::size_t>(index)]);
            });
            d.tellAllChanged();
        }
        void redo(SubtitleDocument& d) override {
            shiftAllEntries(d.m_entries, m_amount, d.m_charset);
            d.tellAllChanged();
        }
        std::size_t bytes() const override {
            return sizeof(*this) + m_unusual.capacity() * sizeof(m_unusual.front());
        }

    private:
        // A copy of its own, so that a different shift set in the document later does not change
        // what undo and redo do.
        ShiftAmount m_amount;
        std::vector<std::pair<int, EntryTimes>> m_unusual;
    };
};

// Begins with an empty record; one still under way is dropped with its changes.
void SubtitleDocument::startRecording() {
    m_record = std::make_unique<ChangeRecord>();
}

// Hands over what was recorded and ends the recording. Without a recording the result is an empty
// record, so callers need not ask first.
ChangeRecord SubtitleDocument::stopRecording() {
    ChangeRecord record;
    if (m_record)
        record = std::move(*m_record);
    m_record.reset();
    return record;
}

// Takes a change that has already been made. Without a recording it is simply dropped. It is
// dropped too once the list has been replaced as a whole: undoing that replacement swaps out the
// current list with all that was done to it since, so later steps need no change of their own.
void SubtitleDocument::record(std::unique_ptr<EntryChange> change) {
    if (m_record && !m_record->m_listReplaced)
        m_record->m_changes.push_back(std::move(change));
}

// Builds the new entry in m_pending and returns nothing when it is ready, or else the reason for
// refusing it. After a refusal m_pending may hold the new times with older texts, so callers must
// not use it then. The list itself is not touched.
std::optional<AddOutcome> SubtitleDocument::composeEntry(std::string_view startText,
                                                         std::string_view finishText,
                                                         std::string_view firstLine,
                                                         std::string_view secondLine) {
    // In this order: an error names the first field of the start before any of the finish.
    const TimeDigits start = digitsFromTypedText(startText);
    const TimeDigits finish = digitsFromTypedText(finishText);
    m_pending.setTimes(start, finish);
    // Refuses equal times too: an entry from 5 s to 5 s has no length.
    if (!(m_pending.startSeconds < m_pending.finishSeconds))
        return AddOutcome::StartNotBeforeFinish;
    // Stored in the list's character set, so that a file stays in one set.
    const std::optional<std::string> text = m_charset.fromUtf8(firstLine);
    // Both lines are converted before either is stored, so one that does not fit the character set
    // leaves both texts of m_pending as they were.
    const std::optional<std::string> text2 = m_charset.fromUtf8(secondLine);
    if (!text || !text2)
        return AddOutcome::NotInCharset;
    m_pending.firstLine = *text;
    m_pending.secondLine = *text2;
    return std::nullopt;
}

AddOutcome SubtitleDocument::addEntry(std::string_view startText, std::string_view finishText,
                                      std::string_view firstLine, std::string_view secondLine) {
    if (const std::optional<AddOutcome> refused =
            composeEntry(startText, finishText, firstLine, secondLine))
        return *refused;
    int index = 0;
    // On an overlap the command ends here, with no listener told and nothing recorded.
    if (m_entries.insertInTimeOrder(m_pending, &index) == InsertResult::Overlap)
        return AddOutcome::Overlap;
    tell([&](DocumentListener& l) { l.entriesInserted(index, index); });
    record(std::make_unique<DocumentEdits::Inserted>(index, m_pending));
    return AddOutcome::Added;
}

AddOutcome SubtitleDocument::replaceEntry(int index, std::string_view startText,
                                          std::string_view finishText, std::string_view firstLine,
                                          std::string_view secondLine) {
    m_entries.at(index); // raises before anything else
    if (const std::optional<AddOutcome> refused =
            composeEntry(startText, finishText, firstLine, secondLine))
        return *refused;
    // Looked up while the old entry is still in the list but used after eraseAt(), so the place
    // has to be the index in the list without that entry. Asking first means that an overlap
    // leaves the old entry where it is.
    const std::optional<int> place = m_entries.placeFor(m_pending, index);
    if (!place)
        return AddOutcome::Overlap;
    // A copy, because the entry itself is gone after eraseAt() and the record needs it.
    const SubtitleEntry replaced = m_entries.at(index);
    eraseAt(index);
    // A replacement is recorded as two changes. Undone from the last one, the new entry goes out
    // first and then the old one comes back at its old index.
    record(std::make_unique<DocumentEdits::Erased>(index, replaced));
    insertAt(*place, m_pending);
    record(std::make_unique<DocumentEdits::Inserted>(*place, m_pending));
    return AddOutcome::Added;
}

void SubtitleDocument::insertAt(int index, const SubtitleEntry& entry) {
    m_entries.insert(index, entry);
    tell([&](DocumentListener& l) { l.entriesInserted(index, index); });
}

void SubtitleDocument::eraseAt(int index) {
    m_entries.at(index); // raises before anyone is told
    // Listeners hear of a removal twice: here while the entry can still be looked up, and again
    // when it is gone and the indexes behind it have moved down.
    tell([&](DocumentListener& l) { l.entriesAboutToBeRemoved(index, index); });
    m_entries.removeAt(index);
    tell([&](DocumentListener& l) { l.entriesRemoved(index, index); });
}

// Moves the last `count` entries behind those already in `into`. They are copied before
// removeLast() takes them away. For undo and redo to match, `into` must be empty at the start,
// which appendCopiesOf() sees to.
void SubtitleDocument::moveLastInto(int count, EntryList& into) {
    const int first = m_entries.count() - count;
    into.appendCopies(m_entries, first);
    // With nothing to move the range would run from `first` to `first - 1`, so no one is told.
    if (count == 0)
        return;
    tell([&](DocumentListener& l) { l.entriesAboutToBeRemoved(first, first + count - 1); });
    m_entries.removeLast(count);
    tell([&](DocumentListener& l) { l.entriesRemoved(first, first + count - 1); });
}

void SubtitleDocument::appendCopiesOf(EntryList& from) {
    const int first = m_entries.count();
    m_entries.appendCopies(from);
    // Emptied so that the next undo does not put the same entries in twice.
    from.clear();
    if (const int last = m_entries.count() - 1; last >= first)
        tell([&](DocumentListener& l) { l.entriesInserted(first, last); });
}

void SubtitleDocument::tradeList(std::shared_ptr<FormerEntries>& other) {
    std::shared_ptr<FormerEntries> leaving;
    // The current list leaves first, which also tells the listeners that it is cleared; the swap
    // below then fills an empty list, and what comes in is told as an insertion.
    clearInto(leaving);
    m_entries.swap(other->entries);
    // Whether a file was opened is history that no Undo takes back.
    m_charset = other->charset;
    // Only now, since until here `other` still held the character set that came with the incoming
    // list.
    other = std::move(leaving);
    if (const int last = m_entries.count() - 1; last >= 0)
        tell([&](DocumentListener& l) { l.entriesInserted(0, last); });
}

// Checks neither the index nor the order of times; retimeEntry() does so before it calls this, and
// a recorded change relies on the list being as it was then.
void SubtitleDocument::giveTimes(int index, const EntryTimes& times) {
    m_entries.update([&](EntryList::Entries& entries) {
        times.giveTo(entries[static_cast<std::size_t>(index)]);
    });
    tell([&](DocumentListener& l) { l.entriesChanged(index, index); });
}

void SubtitleDocument::tellAllChanged() {
    if (const int last = m_entries.count() - 1; last >= 0)
        tell([&](DocumentListener& l) { l.entriesChanged(0, last); });
}

RemoveOutcome SubtitleDocument::removeEntry(int index) {
    // Asked before the index is used, so that an empty list gives an outcome of its own whatever
    // the index.
    if (m_entries.count() == 0)
        return RemoveOutcome::ListWasEmpty;
    const SubtitleEntry removed = m_entries.at(index); // raises before anyone is told
    eraseAt(index);
    record(std::make_unique<DocumentEdits::Erased>(index, removed));
    return RemoveOutcome::Removed;
}

RetimeOutcome SubtitleDocument::retimeEntry(int index, const TimeDigits& start,
                                            const TimeDigits& finish) {
    m_entries.at(index); // raises before anything changes
    // A scratch entry, so that the times can be compared in seconds before the list changes.
    SubtitleEntry retimed;
    retimed.setTimes(start, finish);
    if (!(retimed.startSeconds < retimed.finishSeconds))
        return RetimeOutcome::StartNotBeforeFinish;
    // Only the two neighbours are compared, which is enough while the list is in time order; the
    // first and the last entry have just one.
    if ((index > 0 && !(retimed.startSeconds > m_entries.at(index - 1).finishSeconds)) ||
        (index + 1 < count() && m_entries.at(index + 1).startSeconds < retimed.finishSeconds))
        return RetimeOutcome::Overlap;
    // Read before giveTimes() writes over them.
    const EntryTimes before = EntryTimes::of(m_entries.at(index));
    giveTimes(index, EntryTimes::of(retimed));
    record(std::make_unique<DocumentEdits::Retimed>(index, before, EntryTimes::of(retimed)));
    return RetimeOutcome::Retimed;
}

// Takes the new times as they come, without the comparisons with the neighbours that retimeEntry()
// makes, so the caller has to pass times that keep the list in order.
void SubtitleDocument::retimeEntries(std::span<const NewTimes> times) {
    using Item = DocumentEdits::TimesChanged::Item;
    std::vector<Item> items;
    items.reserve(times.size());
    std::vector<std::pair<int, EntryTimes>> unusual;
    for (const NewTimes& t : times) {
        const SubtitleEntry& entry = m_entries.at(t.index); // raises before anything changes
        const auto start = static_cast<std::int32_t>(millisecondsOf(entry.startSeconds));
        const auto finish = static_cast<std::int32_t>(millisecondsOf(entry.finishSeconds));
        items.push_back({t.index, {start, finish}, {t.start, t.finish}});
        // Gathered only during a recording, because only undo needs them.
        if (m_record && !EntryTimes::inNormalForm(entry))
            unusual.emplace_back(t.index, EntryTimes::of(entry));
    }
    auto change =
        std::make_unique<DocumentEdits::TimesChanged>(std::move(items), std::move(unusual));
    // The change itself does the work, so the first run and a later redo go the same way. The
    // items already hold the former times, which undo will need.
    change->redo(*this);
    // For an empty request redo() has returned at once, and an empty change is not worth an undo
    // step.
    if (!times.empty())
        record(std::move(change));
}

void SubtitleDocument::appendEntry(const SubtitleEntry& entry) {
    const int index = m_entries.count();
    m_entries.append(entry);
    tell([&](DocumentListener& l) { l.entriesInserted(index, index); });
    // Keeps just the index, so the entry's texts are not held a second time unless the append is
    // undone.
    record(std::make_unique<DocumentEdits::Appended>(index));
}

// Puts new lines into many entries as one change. The lines go on as they are given, without the
// conversion that composeEntry() makes, so they should already be in the list's character set.
void SubtitleDocument::replaceTexts(const std::vector<TextReplacement>& replacements) {
    if (replacements.empty())
        return;
    std::vector<int> indexes;
    indexes.reserve(replacements.size());
    std::size_t size = 0;
    for (const TextReplacement& r : replacements)
        size += r.firstLine.size() + r.secondLine.size();
    std::string bytes;
    bytes.reserve(size);
    std::vector<std::size_t> ends;
    // Two ends per entry, one for each line. The lines "ab", "c" and "", "def" are packed as
    // "abcdef" with the ends 2, 3, 3, 6.
    ends.reserve(2 * replacements.size());
    for (const TextReplacement& r : replacements) {
        m_entries.at(r.index); // raises before anything changes
        indexes.push_back(r.index);
        bytes += r.firstLine;
        ends.push_back(bytes.size());
        bytes += r.secondLine;
        ends.push_back(bytes.size());
    }
    tradeTexts(indexes, bytes, ends);
    // After the trade `bytes` and `ends` hold the former lines, which is just what undo has to put
    // back.
    record(std::make_unique<DocumentEdits::TextsReplaced>(std::move(indexes), std::move(bytes),
                                                          std::move(ends)));
}

// Exchanges the lines of the entries at `indexes` with the packed ones. `ends` must have two
// ascending values per index, and `indexes` must not be empty.
void SubtitleDocument::tradeTexts(const std::vector<int>& indexes, std::string& bytes,
                                  std::vector<std::size_t>& ends) {
    std::size_t size = 0;
    for (const int index : indexes)
        size += m_entries.at(index).firstLine.size() + m_entries.at(index).secondLine.size();
    std::string leaving;
    leaving.reserve(size);
    std::vector<std::size_t> leavingEnds;
    leavingEnds.reserve(ends.size());
    // The old lines are copied out before setTexts() replaces them, in the order of `indexes`, so
    // that the same indexes fit on the way back.
    for (const int index : indexes) {
        const SubtitleEntry& entry = m_entries.at(index);
        leaving += entry.firstLine.view();
        leavingEnds.push_back(leaving.size());
        leaving += entry.secondLine.view();
        leavingEnds.push_back(leaving.size());
    }
    m_entries.setTexts(indexes, [&](std::size_t i) {
        // Each entry starts where the one before it ended. With the ends 2, 3, 3, 6 entry 1 starts
        // at ends[1] = 3; its first line has 3 - 3 = 0 bytes and its second 6 - 3 = 3.
        const std::size_t start = i == 0 ? 0 : ends[2 * i - 1];
        const std::string_view all(bytes);
        return std::pair(all.substr(start, ends[2 * i] - start),
                         all.substr(ends[2 * i], ends[2 * i + 1] - ends[2 * i]));
    });
    // Not before setTexts() is done, as the views it was given point into `bytes`.
    bytes = std::move(leaving);
    ends = std::move(leavingEnds);
    // The indexes may come in any order, so the range is searched for; it may take in entries
    // whose lines stayed the same.
    const auto span = std::minmax_element(indexes.begin(), indexes.end());
    tell([&](DocumentListener& l) { l.entriesChanged(*span.first, *span.second); });
}

// Empties the list into a new object that `former` then shares with the listeners. The entries are
// swapped, not copied, so this costs little even for a long list. The character set goes with
// them, and the empty list starts again with UTF-8.
void SubtitleDocument::clearInto(std::shared_ptr<FormerEntries>& former) {
    tell([](DocumentListener& l) { l.entriesAboutToBeCleared(); });
    former = std::make_shared<FormerEntries>();
    m_entries.swap(former->entries);
    former->charset = std::exchange(m_charset, TextCharset::utf8());
    tell([&](DocumentListener& l) { l.entriesCleared(former); });
}

void SubtitleDocument::startNewList() {
    std::shared_ptr<FormerEntries> former;
    clearInto(former);
    m_opened = true;
    // Only the first replacement in a recording is kept: undoing it brings back the list from
    // before, however many came after.
    if (m_record && !m_record->m_listReplaced) {
        record(std::make_unique<DocumentEdits::ListReplaced>(std::move(former)));
        // Set after the call above, because record() would otherwise drop the replacement itself.
        m_record->m_listReplaced = true;
    }
    // Unless a listener or the record kept them, the former entries go here, with no lock held.
}

// Runs a reader that adds entries behind the present ones, then tells and records what it added.
// `reading` gets the report to fill in and must return a value, which is passed on.
template <class Reading>
auto SubtitleDocument::read(Reading&& reading) {
    const int first = m_entries.count();
    ReadReport report;
    // Runs after a failure as well: entries that came in before the reader raised stay in the
    // list, so listeners and the record must know of them before the exception goes on.
    const auto told = [&] {
        m_linesSkipped = report.linesSkipped;
        const int last = m_entries.count() - 1;
        if (last >= first) {
            tell([&](DocumentListener& l) { l.entriesInserted(first, last); });
            record(std::make_unique<DocumentEdits::Appended>(first));
        }
    };
    try {
        auto result = reading(report);
        told();
        return result;
    } catch (...) {
        told();
        throw;
    }
}

void SubtitleDocument::readFile(const std::string& fileName) {
    // The reader's result is dropped here; appendFile() is the one that looks at it.
    read([&](ReadReport& report) {
        return readSubtitleFile(fileName, m_entries, m_charset, ReadMode::Fresh, &report,
                                m_fallback);
    });
}

void SubtitleDocument::readRecoveryCopy(const std::string& fileName,
                                        std::string_view notedCharset) {
    read([&](ReadReport& report) {
        ::readRecoveryCopy(fileName, m_entries, m_charset, notedCharset, &report, m_fallback);
        // read() stores a result, so a reader without one returns a dummy value.
        return true;
    });
}

void SubtitleDocument::readRecoveryCopy(int file, const std::string& fileName,
                                        std::string_view notedCharset) {
    read([&](ReadReport& report) {
        ::readRecoveryCopy(file, fileName, m_entries, m_charset, notedCharset, &report, m_fallback);
        return true;
    });
}

AppendOutcome SubtitleDocument::appendFile(const std::string& fileName) {
    const bool complete = read([&](ReadReport& report) {
        return readSubtitleFile(fileName, m_entries, m_charset, ReadMode::Append, &report,
                                m_fallback);
    });
    // A reader that stops early is no failure: what it added until then stays and counts as one
    // append for undo.
    return complete ? AppendOutcome::Appended : AppendOutcome::StoppedAtTimeOrder;
}

void SubtitleDocument::shiftEntries() {
    std::vector<std::pair<int, EntryTimes>> unusual;
    // The unusual former times are asked for only during a recording; otherwise the null pointer
    // stands for not wanted.
    shiftAllEntries(m_entries, m_shift, m_charset, m_record ? &unusual : nullptr);
    tellAllChanged();
    // A shift of an empty list changes nothing and leaves no undo step.
    if (m_entries.count() > 0)
        record(std::make_unique<DocumentEdits::Shifted>(m_shift, std::move(unusual)));
}

void SubtitleDocument::save(const std::string& fileName) const {
    writeSubtitleFile(m_entries, fileName);
}

ExportReport SubtitleDocument::exportTo(const std::string& fileName, ExportFormat format) const {
    return exportSubtitleFile(m_entries, m_charset, fileName, format);
}

void SubtitleDocument::takeImported(std::vector<SubtitleEntry> entries) {
    startNewList();
    // Reset here because read(), which otherwise sets it, is not part of an import.
    m_linesSkipped = false;
    // In small batches, so that no third copy of a long list's entries is ever made.
    constexpr std::size_t kBatch = 4096;
    // 10000 entries go in as 4096, 4096 and 1808; each batch ends before the next begins.
    for (std::size_t first = 0; first < entries.size(); first += kBatch) {
        EntryList::Batch batch(m_entries);
        for (std::size_t i = first; i < std::min(entries.size(), first + kBatch); ++i) {
            SubtitleEntry& entry = entries[i];
            entry.firstLine = batch.keep(entry.firstLine);
            entry.secondLine = batch.keep(entry.secondLine);
            batch.add(std::move(entry));
        }
        m_entries.appendAll(batch);
    }
    // Listeners hear once of the whole list, not once per batch.
    if (const int last = m_entries.count() - 1; last >= 0) {
        tell([&](DocumentListener& l) { l.entriesInserted(0, last); });
        record(std::make_unique<DocumentEdits::Appended>(0));
    }
}

// Keeps only the address, so a listener has to be removed before it is destroyed.
void SubtitleDocument::addListener(DocumentListener& listener) {
    m_listeners.push_back(&listener);
}

// Takes out every occurrence, so a listener added twice is gone after one call; one that was never
// added does no harm.
void SubtitleDocument::removeListener(DocumentListener& listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), &listener),
                      m_listeners.end());
}
