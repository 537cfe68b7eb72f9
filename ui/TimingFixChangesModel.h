#pragma once

#include "core/TimingFix.h"

#include <QAbstractTableModel>

// The changes a fix of the timing would make, a row each: the entry's number, its times before
// and after, and why. It reads the plan it is given, which must outlast it or be taken away first.
class TimingFixChangesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        EntryColumn,
        StartColumn,
        FinishColumn,
        NewStartColumn,
        NewFinishColumn,
        WhyColumn,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // None for no rows.
    void setPlan(const TimingFixPlan* plan);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Why a change is made, as the list shows it.
    static QString reasons(const TimingFixChange& change);

private:
    const TimingFixPlan* m_plan = nullptr;
};
