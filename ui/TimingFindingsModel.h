#pragma once

#include "core/TimingCheck.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class SubtitleDocument;

// The entries that break a limit, a row each: the entry's number, its start, why, and its text.
// A row keeps its number, start and reasons; the text is read from the list when shown, and only
// while the rows still match the list.
class TimingFindingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { EntryColumn, StartColumn, ReasonsColumn, TextColumn, ColumnCount };

    explicit TimingFindingsModel(const SubtitleDocument& document, QObject* parent = nullptr);

    void setFindings(std::vector<TimingFinding> findings);
    // The list has changed since the findings were made: until the next ones come, the rows show
    // no text and stand for no entry.
    void setOutdated() { m_outdated = true; }
    // The index of the entry the row stands for.
    std::optional<int> entryAt(int row) const;
    const std::vector<TimingFinding>& findings() const { return m_findings; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The reasons a finding gives, as the list shows them.
    static QString reasons(const TimingFinding& finding);

private:
    const SubtitleDocument& m_document;
    std::vector<TimingFinding> m_findings;
    bool m_outdated = false;
};
