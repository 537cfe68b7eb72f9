/*
 * Shows a planned timing fix as a read-only table. The model copies nothing: it keeps a pointer to
 * the plan, and the row count and cells are read through it whenever the view asks. Old and new
 * times both come from the plan, so no document is needed here.
 */
#include "ui/TimingFixChangesModel.h"

#include "core/TimeDigits.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QStringList>

#include <array>
#include <string_view>

namespace {

// In the order of FixReason's bits.
constexpr std::array<std::string_view, kFixReasons> kReasons = {
    labels::kWhySpeechStart, labels::kWhySpeechFinish, labels::kWhyLeadIn,   labels::kWhyLeadOut,
    labels::kWhyShotStart,   labels::kWhyShotFinish,   labels::kWhyTooShort, labels::kWhyTooFast,
    labels::kWhyTooLong,     labels::kWhyChained,      labels::kWhyMinGap,
};

QString timeOf(std::int64_t milliseconds) {
    return QString::fromStdString(timeText(digitsFromMilliseconds(milliseconds)));
}

} // namespace

// The reset makes views drop the rows of the former plan. Changes made inside a plan already set
// are not announced, so call this again after altering it; null empties the table.
void TimingFixChangesModel::setPlan(const TimingFixPlan* plan) {
    beginResetModel();
    m_plan = plan;
    endResetModel();
}

int TimingFixChangesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_plan ? 0 : static_cast<int>(m_plan->changes.size());
}

int TimingFixChangesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TimingFixChangesModel::reasons(const TimingFixChange& change) {
    QStringList why;
    // Each set bit picks the label at its own position. With reasons equal to 5, bits 0 and 2 are
    // set, which gives kWhySpeechStart and kWhyLeadIn joined by a semicolon.
    for (std::size_t bit = 0; bit < kFixReasons; ++bit) {
        if (change.reasons & (1u << bit))
            why << text(kReasons[bit]);
    }
    return why.join(QStringLiteral("; "));
}

QVariant TimingFixChangesModel::data(const QModelIndex& index, int role) const {
    // Without a plan there is nothing to index, so the pointer is tested before the row is
    // compared with the plan's present size.
    if (role != Qt::DisplayRole || !m_plan || index.row() < 0 || index.row() >= rowCount())
        return {};
    const TimingFixChange& change = m_plan->changes[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case EntryColumn:
        return change.times.index + 1;
    case StartColumn:
        return timeOf(change.oldStart);
    case FinishColumn:
        return timeOf(change.oldFinish);
    case NewStartColumn:
        return timeOf(change.times.start);
    case NewFinishColumn:
        return timeOf(change.times.finish);
    case WhyColumn:
        return reasons(change);
    }
    return {};
}

QVariant TimingFixChangesModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Looked up by column number, so the labels must stand in the order of the Column enum; a
    // column added there needs its label at the same place here.
    static constexpr std::array<std::string_view, ColumnCount> kColumns = {
        labels::kEntryColumn,    labels::kStartColumn,     labels::kFinishColumn,
        labels::kNewStartColumn, labels::kNewFinishColumn, labels::kWhyColumn};
    if (section < 0 || section >= ColumnCount)
        return {};
    return text(kColumns[static_cast<std::size_t>(section)]);
}
