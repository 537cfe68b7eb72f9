#pragma once

#include "ByteString.h"
#include "Charset.h"
#include "TimeDigits.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct Ttablazatelem {
    TTimeDigits StartTime;
    TTimeDigits FinishTime;
    double StartSec = 0;
    double FinishSec = 0;
    ByteString Text;
    ByteString Text2;

    friend bool operator==(const Ttablazatelem&, const Ttablazatelem&) = default;
};

enum class InsertResult { Accepted, Overlap };

// The ordered entries of the subtitle being edited.
//
// One thread owns the list (the GUI thread): it alone changes it, and it reads it without any
// lock. Every change takes the lock and counts itself in a version number. Any other thread
// reads only inside read(), under the same lock, so it sees the list either before or after a
// change, never half way through one. Keep what runs under read() short and free of waiting on
// the owner, which may be blocked on the lock meanwhile.
class TEntryList {
public:
    // A deque never moves its entries as it grows: reading a long file neither copies the list
    // over and over nor needs room for two copies of it at once.
    using Entries = std::deque<Ttablazatelem>;

    int count() const { return static_cast<int>(m_entries.size()); }
    const Ttablazatelem& at(int index) const;
    const Ttablazatelem& first() const;
    const Ttablazatelem& last() const;

    void append(Ttablazatelem entry);
    void insert(int index, Ttablazatelem entry);
    void RemoveEntry(int index);
    void clear();
    // Appends in one step, for readers that collect entries in batches.
    void appendAll(std::vector<Ttablazatelem>& entries);

    // Stores a copy at its place in time, or refuses one whose interval meets another entry.
    // The caller has made sure that entry.StartSec < entry.FinishSec.
    InsertResult InsertEntry(const Ttablazatelem& entry);

    // Changes entries in place, all under one lock. `change` must not add or remove entries.
    template <class Changer>
    void update(Changer&& changer) {
        const Change change(*this);
        changer(m_entries);
    }

    // For threads other than the owner: calls reader(entries, version), where the version
    // differs from any earlier one whenever the list has changed in between.
    template <class Reader>
    decltype(auto) read(Reader&& reader) const {
        std::lock_guard lock(m_mutex);
        return reader(static_cast<const Entries&>(m_entries), m_version);
    }

    // The character set of every entry's text bytes: UTF-8 for a new or emptied list, else what
    // a reading set. Only the owner reads or sets it.
    const TextCharset& charset() const { return m_charset; }
    void setCharset(TextCharset charset) { m_charset = std::move(charset); }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    // Held for the whole of one change, which it counts.
    class Change {
    public:
        explicit Change(TEntryList& list) : m_lock(list.m_mutex) { ++list.m_version; }

    private:
        std::lock_guard<std::mutex> m_lock;
    };

    mutable std::mutex m_mutex;
    Entries m_entries;
    std::uint64_t m_version = 0;
    TextCharset m_charset = TextCharset::utf8();
};
