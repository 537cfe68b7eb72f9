#pragma once

#include "core/EntryList.h"
#include "core/TextCharset.h"

#include <memory>

// The entries of a list that was emptied, in their character set. A view that still shows some
// of them may keep them, instead of copying what it shows, until the document is about to be
// emptied again; they go when the last keeper lets go.
struct FormerEntries {
    EntryList entries;
    TextCharset charset = TextCharset::utf8();
};

// Told of every change of a document's entries, on the thread that changes them, the way item
// views want it: entries about to leave can still be read, and entries that arrived or changed
// are there to be read. Indexes are those of the list at the moment of the call.
class DocumentListener {
public:
    virtual void entriesInserted(int /*first*/, int /*last*/) {}
    virtual void entriesChanged(int /*first*/, int /*last*/) {}
    virtual void entriesAboutToBeRemoved(int /*first*/, int /*last*/) {}
    virtual void entriesRemoved(int /*first*/, int /*last*/) {}
    virtual void entriesAboutToBeCleared() {}
    virtual void entriesCleared(const std::shared_ptr<const FormerEntries>& /*former*/) {}

protected:
    ~DocumentListener() = default;
};
