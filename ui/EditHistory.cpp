/*
 * Keeps undo steps in a deque, with m_done marking the border between steps done and steps taken
 * back. A command runs between begin() and end(), which pair the document's change record with the
 * table's rows before and after. Undo and redo replay the record first and then the rows, since
 * rows refer to entries by index.
 */
#include "ui/EditHistory.h"

#include <algorithm>

EditHistory::EditHistory(SubtitleDocument& document, EntryTable& table, QObject* parent)
    : QObject(parent), m_document(document), m_table(table) {}

void EditHistory::begin() {
    // An equal change count means nobody touched the rows since the last step, so the saved copy
    // still holds.
    m_rowsBefore = m_table.changes() == m_rowsLeftAt ? m_rowsLeft : m_table.rows();
    m_document.startRecording();
    m_recording = true;
}

void EditHistory::end(const QString& name) {
    m_recording = false;
    ChangeRecord record = m_document.stopRecording();
    if (record.empty())
        return emit changed();
    // A new step ends the redo branch: with 5 steps and 3 done, steps 3 and 4 go and the new one
    // becomes step 3.
    m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_done), m_steps.end());
    m_steps.push_back({name, std::move(record), std::move(m_rowsBefore), m_table.rows()});
    rowsLeft(m_steps.back().rowsAfter);
    m_done = m_steps.size();
    trim();
    emit changed();
}

QString EditHistory::undoName() const {
    return canUndo() ? m_steps[m_done - 1].name : QString();
}

QString EditHistory::redoName() const {
    return canRedo() ? m_steps[m_done].name : QString();
}

void EditHistory::undo() {
    if (!canUndo())
        return;
    Step& step = m_steps[m_done - 1];
    try {
        step.record.undo(m_document);
    } catch (...) {
        forgetAll();
        throw;
    }
    m_table.showRows(step.rowsBefore);
    rowsLeft(step.rowsBefore);
    --m_done;
    trim();
    emit changed();
}

void EditHistory::redo() {
    if (!canRedo())
        return;
    Step& step = m_steps[m_done];
    try {
        step.record.redo(m_document);
    } catch (...) {
        forgetAll();
        throw;
    }
    m_table.showRows(step.rowsAfter);
    rowsLeft(step.rowsAfter);
    ++m_done;
    trim();
    emit changed();
}

std::size_t EditHistory::bytes() const {
    std::size_t sum = 0;
    for (const Step& step : m_steps)
        sum +=
            sizeof(Step) + step.record.bytes() + step.rowsBefore.bytes() + step.rowsAfter.bytes();
    return sum;
}

void EditHistory::trim() {
    const auto over = [this] {
        return m_steps.size() > static_cast<std::size_t>(kMaxSteps) ||
               (m_steps.size() > 1 && bytes() > kMaxBytes);
    };
    while (over() && m_done > 1) {
        m_steps.pop_front();
        --m_done;
    }
    // With everything undone, the first step still stays for redo.
    const std::size_t keep = std::max<std::size_t>(m_done, 1);
    while (over() && m_steps.size() > keep)
        m_steps.pop_back();
}

void EditHistory::rowsLeft(const EntryTableModel::Rows& rows) {
    m_rowsLeft = rows;
    // Read after the rows were shown, as showing them raises the count.
    m_rowsLeftAt = m_table.changes();
}

void EditHistory::forgetAll() {
    m_steps.clear();
    m_done = 0;
    emit changed();
}
