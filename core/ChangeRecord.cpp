/*
 * Plays one command's entry changes backwards or forwards.
 */
#include "core/ChangeRecord.h"

void ChangeRecord::undo(SubtitleDocument& document) {
    // Newest first, so each change finds the entries as it left them.
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        (*change)->undo(document);
}

void ChangeRecord::redo(SubtitleDocument& document) {
    for (const auto& change : m_changes)
        change->redo(document);
}

std::size_t ChangeRecord::bytes() const {
    // An empty record still counts itself.
    std::size_t sum = sizeof(*this);
    for (const auto& change : m_changes)
        sum += change->bytes();
    return sum;
}
