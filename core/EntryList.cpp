#include "EntryList.h"

#include "Errors.h"

#include <cassert>
#include <new>
#include <optional>

namespace {

constexpr std::size_t kAllowedUnusedBytes = 1 << 20;

} // namespace

Ttablazatelem entryFromTimeTexts(std::string_view start, std::string_view finish,
                                 std::string_view text, std::string_view text2) {
    Ttablazatelem entry;
    entry.setTimes(TextToDigits(start), TextToDigits(finish));
    entry.Text = text;
    entry.Text2 = text2;
    return entry;
}

TEntryList::Batch::Batch(TEntryList& list) : m_list(list) {
    ++m_list.m_openBatches;
}

TEntryList::Batch::~Batch() {
    // Texts of entries never handed over stay in the list's blocks, unused.
    --m_list.m_openBatches;
}

TEntryList::~TEntryList() {
    assert(ownsNoText());
    m_entries.abandon();
}

const Ttablazatelem& TEntryList::at(int index) const {
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    return m_entries[static_cast<std::size_t>(index)];
}

const Ttablazatelem& TEntryList::first() const {
    return at(0);
}

const Ttablazatelem& TEntryList::last() const {
    return at(count() - 1);
}

Ttablazatelem TEntryList::kept(const Ttablazatelem& entry) {
    Ttablazatelem copy;
    copy.StartSec = entry.StartSec;
    copy.FinishSec = entry.FinishSec;
    copy.StartTime = entry.StartTime;
    copy.FinishTime = entry.FinishTime;
    copy.Text = m_texts.store(entry.Text);
    copy.Text2 = m_texts.store(entry.Text2);
    return copy;
}

void TEntryList::append(const Ttablazatelem& entry) {
    Ttablazatelem copy = kept(entry);
    const std::size_t bytes = textBytes(copy);
    const Change change(*this);
    m_entries.push_back(std::move(copy));
    m_textBytesInUse += bytes;
}

void TEntryList::insert(int index, const Ttablazatelem& entry) {
    if (index < 0 || index > count())
        throw ListIndexError(index);
    Ttablazatelem copy = kept(entry);
    const std::size_t bytes = textBytes(copy);
    const Change change(*this);
    m_entries.insert(static_cast<std::size_t>(index), std::move(copy));
    m_textBytesInUse += bytes;
}

void TEntryList::RemoveEntry(int index) {
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    TextArena unused;
    const Change change(*this);
    m_textBytesInUse -= textBytes(m_entries[static_cast<std::size_t>(index)]);
    m_entries.erase(static_cast<std::size_t>(index));
    compactIfWasteful(unused);
}

void TEntryList::clear() {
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

void TEntryList::swap(TEntryList& other) {
    assert(m_openBatches == 0 && other.m_openBatches == 0);
    const std::scoped_lock locks(m_mutex, other.m_mutex);
    ++m_version;
    ++other.m_version;
    m_entries.swap(other.m_entries);
    m_texts.swap(other.m_texts);
    std::swap(m_textBytesInUse, other.m_textBytesInUse);
}

void TEntryList::appendAll(std::vector<Ttablazatelem>& entries) {
    const Change change(*this);
    for (const Ttablazatelem& entry : entries) {
        Ttablazatelem copy = kept(entry);
        m_textBytesInUse += textBytes(copy);
        m_entries.push_back(std::move(copy));
    }
    entries.clear();
}

void TEntryList::appendAll(Batch& batch) {
    assert(&batch.m_list == this);
    const Change change(*this);
    for (Ttablazatelem& entry : batch.m_entries) {
        for (ByteString* text : {&entry.Text, &entry.Text2}) {
            if (text->owned())
                *text = m_texts.store(*text);
        }
        m_textBytesInUse += textBytes(entry);
        m_entries.push_back(std::move(entry));
    }
    batch.m_entries.clear();
}

InsertResult TEntryList::InsertEntry(const Ttablazatelem& entry, int* at) {
    const int n = count();
    if (at)
        *at = n;
    if (n == 0) {
        append(entry);
        return InsertResult::Accepted;
    }
    // The walk and its two tests below decide the same way for lists that are not in time order
    // (read from a file) as they always have; a binary search would not.
    int index = 0;
    const Ttablazatelem* p = &m_entries.front();
    while (index < n - 1 && entry.StartSec > p->FinishSec) {
        ++index;
        p = &m_entries[static_cast<std::size_t>(index)];
    }
    if (entry.StartSec > p->StartSec)
        ++index;
    if (p->StartSec >= entry.FinishSec) {
        if (at)
            *at = index;
        insert(index, entry);
        return InsertResult::Accepted;
    }
    if (index == n && entry.StartSec > p->FinishSec) {
        append(entry);
        return InsertResult::Accepted;
    }
    return InsertResult::Overlap;
}

void TEntryList::keepChangedTexts(TextArena& unused) {
    std::size_t inUse = 0;
    for (Ttablazatelem& entry : m_entries) {
        for (ByteString* text : {&entry.Text, &entry.Text2}) {
            if (text->owned())
                *text = m_texts.store(*text);
        }
        inUse += textBytes(entry);
    }
    m_textBytesInUse = inUse;
    compactIfWasteful(unused);
}

void TEntryList::compactIfWasteful(TextArena& unused) {
    const std::size_t unusedBytes = m_texts.used() - m_textBytesInUse;
    if (m_openBatches > 0 || unusedBytes <= kAllowedUnusedBytes || unusedBytes <= m_textBytesInUse)
        return;
    std::size_t needed = 0;
    for (const Ttablazatelem& entry : m_entries)
        needed += textBytes(entry);
    std::optional<TextArena> fresh;
    try {
        fresh.emplace(needed);
    } catch (const std::bad_alloc&) {
        return; // only an economy: the list works as well without it
    }
    // The one block holds every text, so nothing below can fail half way.
    for (Ttablazatelem& entry : m_entries) {
        entry.Text = fresh->store(entry.Text);
        entry.Text2 = fresh->store(entry.Text2);
    }
    m_texts.swap(*fresh);
    unused.swap(*fresh);
}

bool TEntryList::ownsNoText() const {
    for (const Ttablazatelem& entry : m_entries) {
        if (entry.Text.owned() || entry.Text2.owned())
            return false;
    }
    return true;
}
