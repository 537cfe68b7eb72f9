/*
 * Feeds a table view with the results of a timing check. A whole batch comes in through
 * setFindings, and the view then pulls cells through rowCount, columnCount and data. Number, start
 * and reasons come from the stored findings, but the text is read live from the referenced
 * document, which must therefore outlive the model. Once the rows are marked outdated that link is
 * cut, because a stored index may by then point at another entry.
 */
#include "ui/TimingFindingsModel.h"

#include "core/SubtitleDocument.h"
#include "ui/DisplayText.h"
#include "ui/Labels.h"

#include <QLocale>

#include <cmath>

namespace {

QString number(double value, int decimals) {
    return std::isfinite(value) ? QLocale().toString(value, 'f', decimals) : QString(QChar(0x221E));
}

} // namespace

TimingFindingsModel::TimingFindingsModel(const SubtitleDocument& document, QObject* parent)
    : QAbstractTableModel(parent), m_document(document) {}

void TimingFindingsModel::setFindings(std::vector<TimingFinding> findings) {
    beginResetModel();
    m_findings = std::move(findings);
    // Cleared before the reset ends, so a view that reads again at that moment already gets the
    // text of the new rows.
    m_outdated = false;
    endResetModel();
}

std::optional<int> TimingFindingsModel::entryAt(int row) const {
    if (m_outdated || row < 0 || static_cast<std::size_t>(row) >= m_findings.size())
        return std::nullopt;
    return m_findings[static_cast<std::size_t>(row)].index;
}

int TimingFindingsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_findings.size());
}

int TimingFindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString TimingFindingsModel::reasons(const TimingFinding& finding) {
    // The tests are independent, so one finding can give several reasons, and they keep this order
    // whatever was found first.
    QStringList parts;
    if (finding.has(TimingProblem::TooFast))
        parts << text(labels::kTooFast).arg(number(finding.charactersPerSecond, 1));
    if (finding.has(TimingProblem::TooShort))
        parts << text(labels::kTooShort).arg(number(finding.duration, 3));
    if (finding.has(TimingProblem::TooLong))
        parts << text(labels::kTooLong).arg(number(finding.duration, 3));
    if (finding.has(TimingProblem::SmallGap))
        parts << text(labels::kSmallGap).arg(number(finding.gap, 3));
    if (finding.has(TimingProblem::LongLine))
        parts << text(labels::kLongLine).arg(finding.longestLine);
    return parts.join(QStringLiteral("; "));
}

QVariant TimingFindingsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        static_cast<std::size_t>(index.row()) >= m_findings.size())
        return {};
    const TimingFinding& finding = m_findings[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case EntryColumn:
        // Indexes count from zero and shown numbers from one, so index 0 reads 1.
        return finding.index + 1;
    case StartColumn:
        return QString::fromStdString(timeText(digitsFromSeconds(finding.start)));
    case ReasonsColumn:
        return reasons(finding);
    case TextColumn: {
        // The index is held against the list's present length too, so that entryAt is not asked
        // for an entry past its end.
        if (m_outdated || finding.index >= m_document.count())
            return {};
        const SubtitleEntry& entry = m_document.entryAt(finding.index);
        QString shown = displayText(m_document.charset(), entry.firstLine.view());
        if (!entry.secondLine.empty())
            shown +=
                QStringLiteral(" | ") + displayText(m_document.charset(), entry.secondLine.view());
        return shown;
    }
    default:
        return {};
    }
}

QVariant TimingFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case EntryColumn:
        return text(labels::kEntryColumn);
    case StartColumn:
        return text(labels::kStartColumn);
    case ReasonsColumn:
        return text(labels::kReasonsColumn);
    case TextColumn:
        return text(labels::kTextColumn);
    default:
        return {};
    }
}
