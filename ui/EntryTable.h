#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "core/SubtitleDocument.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Cell texts and a row count. Writing is cheap and never fails, also beyond the row count, and
// the view is told of changes once per turn of the event loop.
//
// A row written from an entry of the list keeps only the entry's index: its four cells show the
// entry's times and texts, read from the list and decoded only when on screen, so the table holds
// no second copy of a long list. Only texts written apart from the list (the header, emptied
// cells) are stored here. A row keeps showing what it showed when its entry leaves the list: the
// document tells the model before, and a row whose entry is removed copies its texts, while the
// rows of a list that is emptied keep the former entries themselves until no row shows them. A
// row dropped from the row count forgets what it showed, so that growing again never brings back
// an entry that is no longer in the list.
class EntryTableModel : public QAbstractTableModel, private DocumentListener {
    Q_OBJECT
    using Texts = std::array<QString, 4>;

public:
    static constexpr int kColumns = 4;

    // What every row shows and the row count, to be shown again later while the list stands as
    // it stood then. Rows that show entries are kept as runs of indexes, so the rows of a long
    // list take a few bytes.
    class Rows {
    public:
        std::size_t bytes() const;

    private:
        friend class EntryTableModel;
        struct Run {
            int row;
            std::int32_t index;
            int length;
        };
        std::vector<Run> m_runs;
        std::map<int, Texts> m_ownTexts;
        int m_rowCount = 1;
    };

    explicit EntryTableModel(QObject* parent = nullptr);

    ~EntryTableModel() override;

    // The document whose entries rows show, and in whose character set every cell is read; until
    // it is set, cells are UTF-8.
    void setDocument(SubtitleDocument* document);
    // Row `row` shows the list's entry at `index` in its four cells.
    void showEntry(int row, int index);
    // The table's one rule: row i + 1 shows the entry at index i. Rows past the last entry and
    // the row count stay as they are.
    void showEntries();
    // The same, adding a row before each entry from the fifth on: started from the header and
    // four data rows, the table ends with a row per entry, and never fewer than four.
    void showEntriesGrowing();

    void setCell(int column, int row, std::string_view text);
    QString cell(int column, int row) const;
    int gridRowCount() const { return m_rowCount; }
    void setGridRowCount(int rows);
    void setTimeFont(const QFont& font);
    // Tells the view everything that changed since the last call.
    void flush();
    Rows rows() const;
    void showRows(const Rows& rows);
    // Counts every change of what the rows show or of their count.
    std::uint64_t changes() const { return m_changes; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void entriesInserted(int first, int last) override;
    void entriesChanged(int first, int last) override;
    void entriesAboutToBeRemoved(int first, int last) override;
    void entriesAboutToBeCleared() override;
    void entriesCleared(const std::shared_ptr<const FormerEntries>& former) override;

    void scheduleFlush();
    void markDirty(int row);
    // Marks the rows that show an entry of the list with an index from `first` to `last`.
    void markRowsShowing(int first, int last);
    // The entry a row shows, and the character set of its texts; none for a row of own texts.
    const SubtitleEntry* entryShownBy(std::int32_t shown, const TextCharset*& charset) const;
    // The row takes copies of what it shows and shows no entry any more.
    void keepTexts(std::int32_t& shown, Texts& texts);
    // The row shows no entry any more.
    void forget(std::int32_t& shown);
    QString entryCell(int column, const SubtitleEntry& entry, const TextCharset& charset) const;

    // What a row shows: an index of the list (0 and up), its own texts, or the entry of the
    // former list at index kFormer - value.
    static constexpr std::int32_t kOwnTexts = -1;
    static constexpr std::int32_t kFormer = -2;

    SubtitleDocument* m_document = nullptr;
    // Per row, what it shows. Row 0 is the fixed row, which the view shows as its column header.
    std::vector<std::int32_t> m_rowEntry;
    // The texts of rows that show no entry; a row missing here is empty.
    std::map<int, Texts> m_ownTexts;
    // The entries of the list before it was last emptied, while rows still show some of them.
    std::shared_ptr<const FormerEntries> m_former;
    int m_rowsShowingFormer = 0;
    int m_rowCount = 1;
    // Data rows the view knows of; only flush() changes it, so the view never sees a row it was
    // not told about.
    int m_shownRows = 0;
    int m_dirtyTop = -1;
    int m_dirtyBottom = -1;
    bool m_headerDirty = false;
    bool m_flushPending = false;
    std::uint64_t m_changes = 0;
    QVariant m_timeFont;
};

// The table: row 0 is the fixed header row, rows 1.. are data rows selected as whole rows.
class EntryTable : public QTableView {
    Q_OBJECT
public:
    struct Selection {
        int top;
        int bottom;
    };

    // Four data rows stand under the header however short the list. An entry index, or the
    // number of entries after an entry was added or removed, at or past them changes the row
    // count by one.
    static constexpr int kFixedDataRows = 4;
    static bool pastFixedRows(int n) { return n >= kFixedDataRows; }

    explicit EntryTable(QWidget* parent = nullptr);

    void setCell(int column, int row, std::string_view text) {
        m_model->setCell(column, row, text);
    }
    // Empties the four cells of the row.
    void clearRow(int row);
    void setDocument(SubtitleDocument* document) { m_model->setDocument(document); }
    void showEntries() { m_model->showEntries(); }
    void showEntriesGrowing() { m_model->showEntriesGrowing(); }
    QString cell(int column, int row) const { return m_model->cell(column, row); }
    int rowCount() const { return m_model->gridRowCount(); }
    void setRowCount(int rows) { m_model->setGridRowCount(rows); }
    // Back to the header and four empty data rows.
    void resetRows();
    // What the rows show now, and the rows shown again as they were.
    EntryTableModel::Rows rows() const { return m_model->rows(); }
    void showRows(const EntryTableModel::Rows& rows) { m_model->showRows(rows); }
    std::uint64_t changes() const { return m_model->changes(); }

    // The selected range of grid rows; row 1 until the user selects something else.
    Selection selection() const;
    void selectRows(int top, int bottom);
    // Brings the view up to date at once instead of at the next turn of the event loop.
    void flush() const { m_model->flush(); }

signals:
    // The selected range of grid rows has changed, by the user or by selectRows().
    void rowsSelected(int top, int bottom);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Narrows the font of the two time columns just enough for a whole time text to fit.
    void fitTimeColumns();

    EntryTableModel* m_model;
};
