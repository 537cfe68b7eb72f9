#pragma once

#include "core/SubtitleEntry.h"
#include "core/storage/BlockStore.h"
#include "core/storage/ByteString.h"
#include "core/storage/TextArena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

enum class InsertResult { Accepted, Overlap };

// The ordered entries of the subtitle being edited.
//
// One thread owns the list (the GUI thread): it alone changes it, and it reads it without any
// lock. Every change takes the lock and counts itself in a version number. Any other thread
// reads only inside read(), under the same lock, so it sees the list either before or after a
// change, never half way through one. Keep what runs under read() short and free of waiting on
// the owner, which may be blocked on the lock meanwhile.
//
// The texts of the entries live in the list's own large blocks; an entry in the list only
// borrows them, and a copy of it owns its texts again. Removing or replacing an entry leaves its
// bytes unused in the blocks until the list is cleared. Once a removal or a change leaves more
// unused bytes than both 1 MiB and the bytes in use, the list copies the texts in use into one
// fresh block. So unused bytes stay below the larger of 1 MiB and the texts in use, and the
// copying costs at most one byte for every byte that was dropped.
class EntryList {
public:
    // Blocks of entries that never move: reading a long file neither copies the list over and
    // over nor needs room for two copies of it at once.
    using Entries = BlockStore<SubtitleEntry>;

    // Entries gathered to be appended in one step. Their texts go straight into the list's
    // blocks, so handing them over copies no text. Only the owner thread uses a batch, and the
    // list is not changed otherwise while one exists.
    class Batch {
    public:
        explicit Batch(EntryList& list);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

        // A copy of `text` in the list's blocks, for an entry of this batch.
        ByteString keep(std::string_view text) { return m_list.m_texts.store(text); }
        void add(SubtitleEntry&& entry) { m_entries.push_back(std::move(entry)); }
        std::size_t size() const { return m_entries.size(); }

    private:
        friend class EntryList;
        EntryList& m_list;
        std::vector<SubtitleEntry> m_entries;
    };

    EntryList() = default;
    ~EntryList();

    int count() const { return static_cast<int>(m_entries.size()); }
    const SubtitleEntry& at(int index) const;
    const SubtitleEntry& first() const;
    const SubtitleEntry& last() const;

    void append(const SubtitleEntry& entry);
    void insert(int index, const SubtitleEntry& entry);
    void removeAt(int index);
    // Removes the last `count` entries.
    void removeLast(int count);
    // Appends copies of the entries of `other` from `first` on, in one step.
    void appendCopies(const EntryList& other, int first = 0);
    void clear();
    // Hands every entry over to `other`, which must be a list nobody else uses yet, and takes its
    // entries in return; nothing is copied.
    void swap(EntryList& other);

    // Appends in one step, for readers that collect entries in batches; empties the batch.
    void appendAll(std::vector<SubtitleEntry>& entries);
    void appendAll(Batch& batch);

    // Stores a copy at its place in time, or refuses one whose interval meets another entry.
    // The caller has made sure that entry.startSeconds < entry.finishSeconds. `index`, if given,
    // learns where an accepted entry went.
    InsertResult insertInTimeOrder(const SubtitleEntry& entry, int* index = nullptr);
    // Where insertInTimeOrder() would put the entry if the list were without the entry at
    // `ignoring` (none when negative): an index of that shorter list, or nothing for an overlap.
    std::optional<int> placeFor(const SubtitleEntry& entry, int ignoring = -1) const;

    // The bytes the list takes: its entries and the blocks of their texts.
    std::size_t footprint() const {
        return m_entries.size() * sizeof(SubtitleEntry) + m_texts.used();
    }

    // Changes entries in place, all under one lock. `changer` must not add or remove entries. A
    // text it gives an entry is taken into the list's blocks afterwards; a text moved in from
    // another list's entry is not allowed.
    template <class Changer>
    void update(Changer&& changer) {
        TextArena unused; // released after the lock
        const Change change(*this);
        try {
            changer(m_entries);
        } catch (...) {
            keepChangedTexts(unused);
            throw;
        }
        keepChangedTexts(unused);
    }

    // Gives the entries at `indexes` new lines, stored in the list's blocks, all under one lock:
    // lines(i) gives the first and second line of the i-th.
    template <class Lines>
    void setTexts(const std::vector<int>& indexes, Lines&& lines) {
        TextArena unused; // released after the lock
        const Change change(*this);
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            SubtitleEntry& entry = m_entries[static_cast<std::size_t>(indexes[i])];
            const auto [first, second] = lines(i);
            m_textBytesInUse -= textBytes(entry);
            entry.firstLine = m_texts.store(first);
            entry.secondLine = m_texts.store(second);
            m_textBytesInUse += textBytes(entry);
        }
        compactIfWasteful(unused);
    }

    // For threads other than the owner: calls reader(entries, version), where the version
    // differs from any earlier one whenever the list has changed in between.
    template <class Reader>
    decltype(auto) read(Reader&& reader) const {
        std::lock_guard lock(m_mutex);
        return reader(static_cast<const Entries&>(m_entries), m_version);
    }

    // The version that read() gives now.
    std::uint64_t version() const {
        std::lock_guard lock(m_mutex);
        return m_version;
    }

    // For threads other than the owner: calls reader(entry) for the entries from `first` on, at
    // most `count` of them, all under one lock, unless the list has changed since `version`.
    // Returns whether it did. A long list read a part at a time keeps the owner waiting no
    // longer than one part takes.
    template <class Reader>
    bool readPart(std::uint64_t version, std::size_t first, std::size_t count,
                  Reader&& reader) const {
        std::lock_guard lock(m_mutex);
        if (m_version != version)
            return false;
        const std::size_t end = std::min(m_entries.size(), first + count);
        for (std::size_t i = first; i < end; ++i)
            reader(static_cast<const Entries&>(m_entries)[i]);
        return true;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    // Held for the whole of one change, which it counts.
    class Change {
    public:
        explicit Change(EntryList& list) : m_lock(list.m_mutex) { ++list.m_version; }

    private:
        std::lock_guard<std::mutex> m_lock;
    };

    static std::size_t textBytes(const SubtitleEntry& entry) {
        return ByteString::footprint(entry.firstLine.size()) +
               ByteString::footprint(entry.secondLine.size());
    }
    // The entry as the list keeps it: its texts copied into the list's blocks.
    SubtitleEntry kept(const SubtitleEntry& entry);
    void keepChangedTexts(TextArena& unused);
    // Copies the texts in use into fresh blocks when the unused bytes call for it; the old
    // blocks go to `unused`, to be released outside the lock.
    void compactIfWasteful(TextArena& unused);
    bool ownsNoText() const;

    mutable std::mutex m_mutex;
    Entries m_entries;
    // Every text of every entry is borrowed from here, so no entry needs destroying.
    TextArena m_texts;
    std::size_t m_textBytesInUse = 0;
    int m_openBatches = 0;
    std::uint64_t m_version = 0;
};

// The entries from `first` to `last`, both included; empty when last < first.
struct EntryRange {
    int first = 0;
    int last = -1;

    bool empty() const { return last < first; }
    bool contains(int index) const { return index >= first && index <= last; }
    static EntryRange all(const EntryList& entries) { return {0, entries.count() - 1}; }
};
