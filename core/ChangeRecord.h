#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class SubtitleDocument;

// One change of a document's entries, to be taken back and made again. undo() is called only
// while the entries stand as the change left them, and redo() while they stand as undo() left
// them.
class EntryChange {
public:
    virtual ~EntryChange() = default;
    virtual void undo(SubtitleDocument& document) = 0;
    virtual void redo(SubtitleDocument& document) = 0;
    // The memory it keeps besides the document's.
    virtual std::size_t bytes() const = 0;
};

// The changes of the entries that one command made, taken back and made again as one.
class ChangeRecord {
public:
    bool empty() const { return m_changes.empty(); }
    void undo(SubtitleDocument& document);
    void redo(SubtitleDocument& document);
    std::size_t bytes() const;

private:
    friend class SubtitleDocument;
    std::vector<std::unique_ptr<EntryChange>> m_changes;
    // Once the list was replaced as a whole, taking that back and making it again covers every
    // later change too.
    bool m_listReplaced = false;
};
