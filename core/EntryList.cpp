/*
 * Keeps subtitle entries whose texts are packed into the blocks of m_texts, so that an entry
 * merely borrows its two lines. Single entries get their texts stored by kept(), batches by
 * appendAll(), and m_textBytesInUse counts the bytes that entries still use. Removing or editing
 * leaves unused bytes behind, which compactIfWasteful() reclaims once they outweigh the rest.
 * After texts are edited in place, keepChangedTexts() has to run before the list is cleared or
 * destroyed, because entries are then dropped without their destructors.
 */
#include "core/EntryList.h"

#include "core/Errors.h"

#include <cassert>
#include <new>
#include <optional>

namespace {

constexpr std::size_t kAllowedUnusedBytes = 1 << 20;

} // namespace

EntryList::Batch::Batch(EntryList& list) : m_list(list) {
    // While a batch is open its entries may borrow from the list's blocks, so compaction is put
    // off, and clear() and swap() assert that none is open.
    ++m_list.m_openBatches;
}

EntryList::Batch::~Batch() {
    // Texts of entries never handed over stay in the list's blocks, unused.
    --m_list.m_openBatches;
}

EntryList::~EntryList() {
    // abandon() skips the entries' destructors, so a text with a block of its own would leak.
    assert(ownsNoText());
    m_entries.abandon();
}

const SubtitleEntry& EntryList::at(int index) const {
    // Tested before the cast, which would turn a negative index into a huge one.
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    return m_entries[static_cast<std::size_t>(index)];
}

const SubtitleEntry& EntryList::first() const {
    return at(0);
}

const SubtitleEntry& EntryList::last() const {
    // On an empty list this asks for index -1 and so throws ListIndexError.
    return at(count() - 1);
}

// Copies field by field so that both texts end up in this list's blocks and do not depend on the
// source entry. A field added to SubtitleEntry has to be added here too.
SubtitleEntry EntryList::kept(const SubtitleEntry& entry) {
    SubtitleEntry copy;
    copy.startSeconds = entry.startSeconds;
    copy.finishSeconds = entry.finishSeconds;
    copy.startDigits = entry.startDigits;
    copy.finishDigits = entry.finishDigits;
    copy.firstLine = m_texts.store(entry.firstLine);
    copy.secondLine = m_texts.store(entry.secondLine);
    return copy;
}

void EntryList::append(const SubtitleEntry& entry) {
    // Made before the list changes, so `entry` may be an element of this very list.
    SubtitleEntry copy = kept(entry);
    // Measured before the move below, and added to the total only once the entry is in.
    const std::size_t bytes = textBytes(copy);
    const Change change(*this);
    m_entries.push_back(std::move(copy));
    m_textBytesInUse += bytes;
}

void EntryList::insert(int index, const SubtitleEntry& entry) {
    // An index equal to count() is allowed and adds at the end.
    if (index < 0 || index > count())
        throw ListIndexError(index);
    SubtitleEntry copy = kept(entry);
    const std::size_t bytes = textBytes(copy);
    const Change change(*this);
    m_entries.insert(static_cast<std::size_t>(index), std::move(copy));
    m_textBytesInUse += bytes;
}

void EntryList::removeAt(int index) {
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    // Declared before the Change, so it is destroyed after it: blocks replaced by compaction are
    // freed when the change is over.
    TextArena unused;
    const Change change(*this);
    m_textBytesInUse -= textBytes(m_entries[static_cast<std::size_t>(index)]);
    m_entries.erase(static_cast<std::size_t>(index));
    compactIfWasteful(unused);
}

void EntryList::removeLast(int count) {
    // Reports the index where removal would have begun: 5 from a list of 3 gives -2.
    if (count < 0 || count > this->count())
        throw ListIndexError(this->count() - count);
    TextArena unused;
    const Change change(*this);
    for (int i = 0; i < count; ++i) {
        m_textBytesInUse -= textBytes(m_entries.back());
        m_entries.erase(m_entries.size() - 1);
    }
    // Once after the loop, so that the remaining texts are copied at most one time.
    compactIfWasteful(unused);
}

void EntryList::appendCopies(const EntryList& other, int first) {
    // Appending a list to itself would grow the array being read. A `first` at or past the other
    // list's end copies nothing.
    assert(&other != this && first >= 0);
    const Change change(*this);
    for (std::size_t i = static_cast<std::size_t>(first); i < other.m_entries.size(); ++i) {
        SubtitleEntry copy = kept(other.m_entries[i]);
        m_textBytesInUse += textBytes(copy);
        m_entries.push_back(std::move(copy));
    }
}

void EntryList::clear() {
    assert(m_openBatches == 0);
    Entries entries;
    TextArena texts;
    {
        const Change change(*this);
        entries.swap(m_entries);
        texts.swap(m_texts);
        m_textBytesInUse = 0;
    }
    // Released outside the lock, so a reader never waits for that. Every text was borrowed from
    // the blocks, so the entries need no destroying, one by one.
    entries.abandon();
}

void EntryList::swap(EntryList& other) {
    assert(m_openBatches == 0 && other.m_openBatches == 0);
    // Takes both mutexes without risk of deadlock when two threads swap the same lists in opposite
    // order. `other` must be a different list, or one mutex would be locked twice.
    const std::scoped_lock locks(m_mutex, other.m_mutex);
    // Both versions go up and are not exchanged, since the contents of both lists change.
    ++m_version;
    ++other.m_version;
    m_entries.swap(other.m_entries);
    m_texts.swap(other.m_texts);
    std::swap(m_textBytesInUse, other.m_textBytesInUse);
}

void EntryList::appendAll(std::vector<SubtitleEntry>& entries) {
    const Change change(*this);
    for (const SubtitleEntry& entry : entries) {
        SubtitleEntry copy = kept(entry);
        m_textBytesInUse += textBytes(copy);
        m_entries.push_back(std::move(copy));
    }
    entries.clear();
}

void EntryList::appendAll(Batch& batch) {
    assert(&batch.m_list == this);
    const Change change(*this);
    for (SubtitleEntry& entry : batch.m_entries) {
        for (ByteString* text : {&entry.firstLine, &entry.secondLine}) {
            // Texts already in the list's blocks are kept as they are; only those with a block of
            // their own are copied in.
            if (text->owned())
                *text = m_texts.store(*text);
        }
        m_textBytesInUse += textBytes(entry);
        m_entries.push_back(std::move(entry));
    }
    batch.m_entries.clear();
}

namespace {

// The walk of insertInTimeOrder() over `n` entries, reached through `entryAt`. It and its two
// tests decide the same way for lists that are not in time order (read from a file) as they
// always have; a binary search would not.
template <class EntryAt>
std::optional<int> walkToPlace(const SubtitleEntry& entry, int n, EntryAt&& entryAt) {
    if (n == 0)
        return 0;
    int index = 0;
    const SubtitleEntry* p = &entryAt(0);
    // Stops at the last entry at the latest, so `p` stays valid. With entries 1-3 and 5-7, a new
    // 4-5 moves on to the second and returns 1, since its finish may touch the next start.
    while (index < n - 1 && entry.startSeconds > p->finishSeconds) {
        ++index;
        p = &entryAt(index);
    }
    if (entry.startSeconds > p->startSeconds)
        ++index;
    if (p->startSeconds >= entry.finishSeconds)
        return index;
    // Past the last entry the start must be later than its finish: after 5-7, a new 8-9 is
    // accepted and 7-9 is refused.
    if (index == n && entry.startSeconds > p->finishSeconds)
        return n;
    return std::nullopt;
}

} // namespace

std::optional<int> EntryList::placeFor(const SubtitleEntry& entry, int ignoring) const {
    const auto at = [this](int index) -> const SubtitleEntry& {
        return m_entries[static_cast<std::size_t>(index)];
    };
    if (ignoring < 0 || ignoring >= count())
        return walkToPlace(entry, count(), at);
    // Walks the list as if the entry at `ignoring` were gone: with 2 ignored, positions 0, 1, 2
    // read entries 0, 1, 3. The place returned counts in that shorter list.
    return walkToPlace(entry, count() - 1, [&](int index) -> const SubtitleEntry& {
        return at(index >= ignoring ? index + 1 : index);
    });
}

InsertResult EntryList::insertInTimeOrder(const SubtitleEntry& entry, int* at) {
    const std::optional<int> place = placeFor(entry);
    if (!place)
        return InsertResult::Overlap;
    // Written only when a place was found; on Overlap the caller's value is untouched.
    if (at)
        *at = *place;
    if (*place == count())
        append(entry);
    else
        insert(*place, entry);
    return InsertResult::Accepted;
}

void EntryList::keepChangedTexts(TextArena& unused) {
    // Counted anew, because edits made directly to the entries did not update m_textBytesInUse.
    std::size_t inUse = 0;
    for (SubtitleEntry& entry : m_entries) {
        for (ByteString* text : {&entry.firstLine, &entry.secondLine}) {
            if (text->owned())
                *text = m_texts.store(*text);
        }
        inUse += textBytes(entry);
    }
    m_textBytesInUse = inUse;
    compactIfWasteful(unused);
}

void EntryList::compactIfWasteful(TextArena& unused) {
    // With 3 MiB stored and 1 MiB in use, the 2 MiB unused pass both limits and the texts are
    // repacked. With 10 MiB stored and 6 in use, the 4 MiB unused are left, so copying stays in
    // proportion to what it frees.
    const std::size_t unusedBytes = m_texts.used() - m_textBytesInUse;
    if (m_openBatches > 0 || unusedBytes <= kAllowedUnusedBytes || unusedBytes <= m_textBytesInUse)
        return;
    std::size_t needed = 0;
    for (const SubtitleEntry& entry : m_entries)
        needed += textBytes(entry);
    std::optional<TextArena> fresh;
    try {
        fresh.emplace(needed);
    } catch (const std::bad_alloc&) {
        return; // only an economy: the list works as well without it
    }
    // The one block holds every text, so nothing below can fail half way.
    for (SubtitleEntry& entry : m_entries) {
        entry.firstLine = fresh->store(entry.firstLine);
        entry.secondLine = fresh->store(entry.secondLine);
    }
    // Only now, as the texts were still being read from the old blocks. The second swap hands
    // those blocks to the caller, who decides when they are freed.
    m_texts.swap(*fresh);
    unused.swap(*fresh);
}

// True for an empty list; a single text with its own block makes it false.
bool EntryList::ownsNoText() const {
    for (const SubtitleEntry& entry : m_entries) {
        if (entry.firstLine.owned() || entry.secondLine.owned())
            return false;
    }
    return true;
}
