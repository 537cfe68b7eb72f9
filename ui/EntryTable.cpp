/*
 * Shows the subtitle list as a table whose rows can refer to an entry by index and read its text
 * when asked, so a long list need not be copied. A row can instead hold texts of its own, or refer
 * to a list that was emptied since. Document callbacks and the show and set methods alter the rows
 * at once; the view learns of it in a later flush. Table row 0 is the header, so model row r is
 * table row r + 1. A change counter tells callers whether the rows may have changed.
 */
#include "ui/EntryTable.h"

#include "ui/DisplayText.h"
#include "ui/Fonts.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include <algorithm>
#include <cstdint>
#include <limits>

EntryTableModel::EntryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The document is used here, so it must outlive the model or be taken away first with
// setDocument(nullptr).
EntryTableModel::~EntryTableModel() {
    if (m_document)
        m_document->removeListener(*this);
}

void EntryTableModel::setDocument(SubtitleDocument* document) {
    if (m_document)
        m_document->removeListener(*this);
    m_document = document;
    if (m_document)
        m_document->addListener(*this);
}

// Decodes a row's reference: zero and up is an index in the current list, kFormer and below is
// entry kFormer - shown of the former one. Gives null, and leaves charset alone, for own texts and
// for indexes past the end.
const SubtitleEntry* EntryTableModel::entryShownBy(std::int32_t shown,
                                                   const TextCharset*& charset) const {
    if (shown >= 0 && m_document && shown < m_document->count()) {
        charset = &m_document->charset();
        return &m_document->entryAt(shown);
    }
    if (shown <= kFormer && m_former && kFormer - shown < m_former->entries.count()) {
        charset = &m_former->charset;
        return &m_former->entries.at(kFormer - shown);
    }
    return nullptr;
}

// Each row that refers to the former list is counted, and the last one to let go frees it.
// References must therefore be dropped through here, not just overwritten.
void EntryTableModel::forget(std::int32_t& shown) {
    if (shown <= kFormer && --m_rowsShowingFormer == 0)
        m_former.reset();
    shown = kOwnTexts;
}

// Turns a reference into a copy. The texts are read before forget(), which may free the list they
// come from; if there is no entry, they stay as they were.
void EntryTableModel::keepTexts(std::int32_t& shown, Texts& texts) {
    const TextCharset* charset = nullptr;
    if (const SubtitleEntry* entry = entryShownBy(shown, charset)) {
        for (int c = 0; c < kColumns; ++c)
            texts[static_cast<std::size_t>(c)] = entryCell(c, *entry, *charset);
    }
    forget(shown);
}

void EntryTableModel::markRowsShowing(int first, int last) {
    for (std::size_t row = 0; row < m_rowEntry.size(); ++row) {
        if (m_rowEntry[row] >= first && m_rowEntry[row] <= last)
            markDirty(static_cast<int>(row));
    }
}

void EntryTableModel::entriesInserted(int first, int /*last*/) {
    ++m_changes;
    // Rows from the first new entry on now show the entries that moved up to their index.
    markRowsShowing(first, std::numeric_limits<std::int32_t>::max());
}

void EntryTableModel::entriesChanged(int first, int last) {
    ++m_changes;
    markRowsShowing(first, last);
}

void EntryTableModel::entriesAboutToBeRemoved(int first, int last) {
    ++m_changes;
    // The indexes from here to the end will show the entries behind; those past the new end
    // would show nothing, so they keep what they show. Commands rewrite or empty such rows
    // themselves, so this is seldom more than a look along the rows.
    const int left = m_document->count() - (last - first + 1);
    for (std::size_t row = 0; row < m_rowEntry.size(); ++row) {
        if (m_rowEntry[row] >= left)
            keepTexts(m_rowEntry[row], m_ownTexts[static_cast<int>(row)]);
    }
    markRowsShowing(first, std::numeric_limits<std::int32_t>::max());
}

void EntryTableModel::entriesAboutToBeCleared() {
    ++m_changes;
    // Only one former list is kept: rows that still show an older one copy its texts first.
    if (!m_former)
        return;
    for (std::size_t row = 0; row < m_rowEntry.size(); ++row) {
        if (m_rowEntry[row] <= kFormer)
            keepTexts(m_rowEntry[row], m_ownTexts[static_cast<int>(row)]);
    }
}

// Turns the index of each row into one in the former list, so the table goes on showing the same
// texts after the list is emptied. Nothing is marked dirty, as no text changes.
void EntryTableModel::entriesCleared(const std::shared_ptr<const FormerEntries>& former) {
    ++m_changes;
    for (std::int32_t& shown : m_rowEntry) {
        if (shown >= 0) {
            // Entry 5 becomes kFormer - 5, and the same subtraction gives 5 back when it is read.
            shown = kFormer - shown;
            ++m_rowsShowingFormer;
        }
    }
    // If no row needs the old entries, they are not held on to.
    if (m_rowsShowingFormer > 0)
        m_former = former;
}

void EntryTableModel::markDirty(int row) {
    ++m_changes;
    if (row == 0) {
        m_headerDirty = true;
    } else {
        // One span covers all dirty rows: rows 3 and 90 make 3 to 90, also when those between did
        // not change.
        m_dirtyTop = m_dirtyTop < 0 ? row : std::min(m_dirtyTop, row);
        m_dirtyBottom = std::max(m_dirtyBottom, row);
    }
    scheduleFlush();
}

// The index is not checked against the list; a row whose entry does not exist reads as blank. The
// row may lie past the grid's row count, and then shows once the grid grows.
void EntryTableModel::showEntry(int row, int index) {
    if (row < 0 || index < 0)
        return;
    if (static_cast<std::size_t>(row) >= m_rowEntry.size())
        m_rowEntry.resize(static_cast<std::size_t>(row) + 1, kOwnTexts);
    std::int32_t& shown = m_rowEntry[static_cast<std::size_t>(row)];
    // Only a row with its own texts has something stored here, and it would otherwise be left
    // behind unused.
    if (shown == kOwnTexts)
        m_ownTexts.erase(row);
    forget(shown);
    shown = index;
    markDirty(row);
}

void EntryTableModel::showEntries() {
    const int count = m_document->count();
    for (int i = 0; i < count; ++i)
        showEntry(i + 1, i);
}

void EntryTableModel::showEntriesGrowing() {
    const int count = m_document->count();
    for (int i = 0; i < count; ++i) {
        // Adds to the row count it finds, one row for each entry that the fixed rows have no room
        // for, so a second call without a reset would grow the grid again.
        if (EntryTable::pastFixedRows(i))
            setGridRowCount(gridRowCount() + 1);
        showEntry(i + 1, i);
    }
}

void EntryTableModel::setCell(int column, int row, std::string_view text) {
    if (column < 0 || column >= kColumns || row < 0)
        return;
    if (static_cast<std::size_t>(row) >= m_rowEntry.size())
        m_rowEntry.resize(static_cast<std::size_t>(row) + 1, kOwnTexts);
    std::int32_t& shown = m_rowEntry[static_cast<std::size_t>(row)];
    const auto found = m_ownTexts.find(row);
    // Clearing blank rows thus creates no map nodes, however many rows there are.
    if (shown == kOwnTexts && text.empty() && found == m_ownTexts.end())
        return markDirty(row); // empty already, and nothing to store
    Texts& texts = found != m_ownTexts.end() ? found->second : m_ownTexts[row];
    // The other cells keep what the entry showed when this one was written.
    if (shown != kOwnTexts)
        keepTexts(shown, texts);
    // Decoded when written, so a later change of the list's character set does not alter the row's
    // own texts, unlike those of rows that refer to an entry.
    texts[static_cast<std::size_t>(column)] =
        m_document ? displayText(m_document->charset(), text)
                   : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    markDirty(row);
}

QString EntryTableModel::entryCell(int column, const SubtitleEntry& entry,
                                   const TextCharset& charset) const {
    switch (column) {
    case 0:
    case 1: {
        std::string time;
        appendTimeText(time, column == 0 ? entry.startDigits : entry.finishDigits);
        return QString::fromLatin1(time.data(), static_cast<qsizetype>(time.size()));
    }
    case 2:
        return displayText(charset, entry.firstLine);
    default:
        return displayText(charset, entry.secondLine);
    }
}

// Takes table rows, with the header as row 0. Rows that were never written read as blank.
QString EntryTableModel::cell(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 ||
        static_cast<std::size_t>(row) >= m_rowEntry.size())
        return {};
    const std::int32_t shown = m_rowEntry[static_cast<std::size_t>(row)];
    if (shown == kOwnTexts) {
        const auto found = m_ownTexts.find(row);
        return found != m_ownTexts.end() ? found->second[static_cast<std::size_t>(column)]
                                         : QString();
    }
    const TextCharset* charset = nullptr;
    const SubtitleEntry* entry = entryShownBy(shown, charset);
    return entry ? entryCell(column, *entry, *charset) : QString();
}

void EntryTableModel::setGridRowCount(int rows) {
    rows = std::max(rows, 1);
    // Shrinking to 5 rows drops rows 5 and up with their texts, so they come back blank if the
    // grid grows again. Each is forgotten first to keep the count of former rows right.
    if (rows < m_rowCount && static_cast<std::size_t>(rows) < m_rowEntry.size()) {
        for (std::size_t row = static_cast<std::size_t>(rows); row < m_rowEntry.size(); ++row)
            forget(m_rowEntry[row]);
        m_rowEntry.resize(static_cast<std::size_t>(rows));
        m_ownTexts.erase(m_ownTexts.lower_bound(rows), m_ownTexts.end());
    }
    m_rowCount = rows;
    ++m_changes;
    scheduleFlush();
}

// An estimate for the undo budget. Strings that Qt shares between copies are counted in full for
// each copy.
std::size_t EntryTableModel::Rows::bytes() const {
    std::size_t sum = sizeof(*this) + m_runs.capacity() * sizeof(Run);
    for (const auto& [row, texts] : m_ownTexts) {
        // A map node's own share, roughly.
        sum += sizeof(texts) + 4 * sizeof(void*);
        for (const QString& text : texts)
            sum += static_cast<std::size_t>(text.capacity()) * sizeof(QChar);
    }
    return sum;
}

// Makes a compact copy for showRows(). Rows 1 to 1000 showing entries 0 to 999 become the single
// run {1, 0, 1000}; blank rows leave no trace and are restored as blank.
EntryTableModel::Rows EntryTableModel::rows() const {
    Rows rows;
    rows.m_rowCount = m_rowCount;
    const std::size_t size = m_rowEntry.size();
    for (std::size_t i = 0; i < size;) {
        const int row = static_cast<int>(i);
        const std::int32_t shown = m_rowEntry[i];
        if (shown >= 0) {
            // Rows that show entries one after another, as most rows do, make one run.
            std::size_t end = i + 1;
            while (end < size && m_rowEntry[end] == shown + static_cast<std::int32_t>(end - i))
                ++end;
            rows.m_runs.push_back({row, shown, static_cast<int>(end - i)});
            i = end;
            continue;
        }
        if (shown == kOwnTexts) {
            if (const auto found = m_ownTexts.find(row); found != m_ownTexts.end())
                rows.m_ownTexts.emplace(row, found->second);
        } else {
            // The former list goes when the list is emptied again: its texts are copied.
            Texts& texts = rows.m_ownTexts[row];
            for (int c = 0; c < kColumns; ++c)
                texts[static_cast<std::size_t>(c)] = cell(c, row);
        }
        ++i;
    }
    return rows;
}

// Runs hold indexes, not texts, so the document must already hold the entries that belong to these
// rows. References are forgotten first, which also frees a former list.
void EntryTableModel::showRows(const Rows& rows) {
    for (std::int32_t& shown : m_rowEntry)
        forget(shown);
    // Rows may have been written past the row count.
    int size = rows.m_rowCount;
    // Runs and texts are stored in ascending row order, so the last of each reaches furthest.
    if (!rows.m_runs.empty())
        size = std::max(size, rows.m_runs.back().row + rows.m_runs.back().length);
    if (!rows.m_ownTexts.empty())
        size = std::max(size, rows.m_ownTexts.rbegin()->first + 1);
    m_rowEntry.assign(static_cast<std::size_t>(size), kOwnTexts);
    for (const Rows::Run& run : rows.m_runs) {
        for (int i = 0; i < run.length; ++i)
            m_rowEntry[static_cast<std::size_t>(run.row + i)] = run.index + i;
    }
    m_ownTexts = rows.m_ownTexts;
    m_rowCount = rows.m_rowCount;
    markDirty(0);
    markDirty(1);
    // Together with row 1 this spans all rows, including those the view still shows from before.
    markDirty(std::max({1, m_rowCount - 1, m_shownRows}));
}

// However many changes come before the event loop runs again, they share one queued flush.
void EntryTableModel::scheduleFlush() {
    if (m_flushPending)
        return;
    m_flushPending = true;
    QMetaObject::invokeMethod(this, &EntryTableModel::flush, Qt::QueuedConnection);
}

void EntryTableModel::flush() {
    // Reset before the signals go out, so that a change made in answer to them can queue another
    // flush.
    m_flushPending = false;
    // The header is no model row: 12 grid rows give 11. With 8 shown so far, model rows 8 to 10
    // are inserted.
    const int target = m_rowCount - 1;
    if (target > m_shownRows) {
        beginInsertRows({}, m_shownRows, target - 1);
        m_shownRows = target;
        endInsertRows();
    } else if (target < m_shownRows) {
        beginRemoveRows({}, target, m_shownRows - 1);
        m_shownRows = target;
        endRemoveRows();
    }
    if (m_dirtyTop >= 0) {
        const int top = m_dirtyTop - 1;
        // Cut to the rows that exist: dirty rows 3 to 90 with 20 shown become model rows 2 to 19.
        const int bottom = std::min(m_dirtyBottom, m_shownRows) - 1;
        if (top <= bottom)
            emit dataChanged(index(top, 0), index(bottom, kColumns - 1), {Qt::DisplayRole});
        m_dirtyTop = m_dirtyBottom = -1;
    }
    if (m_headerDirty) {
        m_headerDirty = false;
        emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
    }
}

int EntryTableModel::rowCount(const QModelIndex& parent) const {
    // Gives the count last announced, not m_rowCount: Qt's views need it to change only between
    // the begin and end calls in flush().
    return parent.isValid() ? 0 : m_shownRows;
}

int EntryTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

void EntryTableModel::setTimeFont(const QFont& font) {
    m_timeFont = font;
    if (m_shownRows > 0)
        emit dataChanged(index(0, 0), index(m_shownRows - 1, 1), {Qt::FontRole});
}

QVariant EntryTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::FontRole)
        return index.column() < 2 ? m_timeFont : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    return cell(index.column(), index.row() + 1);
}

QVariant EntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return cell(section, 0);
}

Qt::ItemFlags EntryTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

namespace {

constexpr int kColumnWidths[EntryTableModel::kColumns] = {71, 75, 208, 199};
constexpr int kRowHeight = 24;
constexpr int kLine = 1;

} // namespace

EntryTable::EntryTable(QWidget* parent) : QTableView(parent), m_model(new EntryTableModel(this)) {
    setModel(m_model);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const Selection selected = selection();
        emit rowsSelected(selected.top, selected.bottom);
    });
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control; the arrow keys move between rows.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Each section holds its cell and the grid line after it.
    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setSectionsMovable(false);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setMinimumSectionSize(1);
    // A cell of 71 pixels gets a section of 72.
    for (int c = 0; c < EntryTableModel::kColumns; ++c)
        columns->resizeSection(c, kColumnWidths[c] + kLine);
    columns->setFixedHeight(kRowHeight + kLine);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight + kLine);

    fitTimeColumns();
}

void EntryTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // The fitted font depends on both the table's font and the style's margin.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitTimeColumns();
}

void EntryTable::fitTimeColumns() {
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // A pixel to spare, as the view elides on rounded widths.
    const int room = std::min(kColumnWidths[0], kColumnWidths[1]) - 2 * margin - 1;
    m_model->setTimeFont(narrowedToFit(font(), QStringLiteral("00:00:00:000"), room));
}

void EntryTable::clearRow(int row) {
    for (int column = 0; column < EntryTableModel::kColumns; ++column)
        setCell(column, row, {});
}

// Leaves row 0, the header, as it is.
void EntryTable::resetRows() {
    setRowCount(kFixedDataRows + 1);
    for (int row = 1; row <= kFixedDataRows; ++row)
        clearRow(row);
}

EntryTable::Selection EntryTable::selection() const {
    // Pending row changes must reach the view first, or its selection would refer to rows that are
    // gone.
    flush();
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        int top = selected.front().row();
        int bottom = top;
        for (const QModelIndex& index : selected) {
            top = std::min(top, index.row());
            bottom = std::max(bottom, index.row());
        }
        return {top + 1, bottom + 1};
    }
    // With nothing selected the current row counts, and without one row 1, so callers get a row
    // number even from an empty table.
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 1;
    return {row, row};
}

// Takes table rows, both ends included. A range that reaches outside the shown rows, or to the
// header, changes nothing.
void EntryTable::selectRows(int top, int bottom) {
    flush();
    const QModelIndex first = m_model->index(top - 1, 0);
    const QModelIndex last = m_model->index(bottom - 1, EntryTableModel::kColumns - 1);
    if (!first.isValid() || !last.isValid())
        return;
    // Moves the current row without touching the selection, so that the selection changes once, in
    // the next call.
    selectionModel()->setCurrentIndex(m_model->index(bottom - 1, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(first, last), QItemSelectionModel::ClearAndSelect);
}
