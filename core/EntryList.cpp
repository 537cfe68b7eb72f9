#include "EntryList.h"

#include "Errors.h"

#include <iterator>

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

void TEntryList::append(Ttablazatelem entry) {
    const Change change(*this);
    m_entries.push_back(std::move(entry));
}

void TEntryList::insert(int index, Ttablazatelem entry) {
    if (index < 0 || index > count())
        throw ListIndexError(index);
    const Change change(*this);
    m_entries.insert(m_entries.begin() + index, std::move(entry));
}

void TEntryList::RemoveEntry(int index) {
    if (index < 0 || index >= count())
        throw ListIndexError(index);
    const Change change(*this);
    m_entries.erase(m_entries.begin() + index);
}

void TEntryList::clear() {
    Entries old;
    {
        const Change change(*this);
        old.swap(m_entries);
    }
    // The entries are freed outside the lock, so a reader never waits for that.
    m_charset = TextCharset::utf8();
}

void TEntryList::appendAll(std::vector<Ttablazatelem>& entries) {
    const Change change(*this);
    m_entries.insert(m_entries.end(), std::make_move_iterator(entries.begin()),
                     std::make_move_iterator(entries.end()));
    entries.clear();
}

InsertResult TEntryList::InsertEntry(const Ttablazatelem& entry) {
    const int n = count();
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
        insert(index, entry);
        return InsertResult::Accepted;
    }
    if (index == n && entry.StartSec > p->FinishSec) {
        append(entry);
        return InsertResult::Accepted;
    }
    return InsertResult::Overlap;
}
