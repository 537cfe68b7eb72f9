#pragma once

#include "core/SubtitleDocument.h"
#include "ui/EntryTable.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <deque>

// The steps by which the list changed, to be taken back and made again: each gives back the
// entries and the table's rows as they were. The newest steps are kept, up to a number of steps
// and a budget of bytes; the newest step is kept whatever its size, so that even opening a very
// long file can be taken back.
class EditHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSteps = 100;
    static constexpr std::size_t kMaxBytes = std::size_t{512} << 20;

    EditHistory(SubtitleDocument& document, EntryTable& table, QObject* parent = nullptr);

    // Runs `command` as one step named `name`. Whatever it changed of the list before it failed
    // is a step too.
    template <class Command>
    void record(const QString& name, Command&& command) {
        begin();
        try {
            command();
        } catch (...) {
            end(name);
            throw;
        }
        end(name);
    }

    bool canUndo() const { return m_done > 0 && !m_recording; }
    bool canRedo() const { return m_done < m_steps.size() && !m_recording; }
    // The name of the step that undo() or redo() would take; empty when there is none.
    QString undoName() const;
    QString redoName() const;
    void undo();
    void redo();
    std::size_t bytes() const;

signals:
    void changed();

private:
    struct Step {
        QString name;
        ChangeRecord record;
        EntryTableModel::Rows rowsBefore;
        EntryTableModel::Rows rowsAfter;
    };

    void begin();
    void end(const QString& name);
    // Drops the oldest steps, then the furthest ones to redo, until the limits hold.
    void trim();
    // A step that failed half way leaves a list that no step fits any more.
    void forgetAll();
    void rowsLeft(const EntryTableModel::Rows& rows);

    SubtitleDocument& m_document;
    EntryTable& m_table;
    std::deque<Step> m_steps;
    // Steps before this one are done; from it on they are taken back.
    std::size_t m_done = 0;
    bool m_recording = false;
    EntryTableModel::Rows m_rowsBefore;
    // The rows as the last step left them, while the table has not changed since: a long
    // table's rows need not be looked at twice for one step.
    EntryTableModel::Rows m_rowsLeft;
    std::uint64_t m_rowsLeftAt = ~std::uint64_t{0};
};
