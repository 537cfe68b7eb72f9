#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Cell texts and a row count. Writing is cheap and never fails, also beyond the row count: texts
// are kept as the program's own bytes and decoded only for the rows on screen, and the view is
// told of changes once per turn of the event loop, so filling 100,000 rows costs little more than
// copying their bytes.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;

    explicit GridModel(QObject* parent = nullptr);

    // How cell bytes become text: UTF-8 unless set.
    using Decoder = std::function<QString(std::string_view)>;
    void setDecoder(Decoder decoder);

    void setCell(int column, int row, std::string_view text);
    QString cell(int column, int row) const;
    int gridRowCount() const { return m_rowCount; }
    void setGridRowCount(int rows);
    void setTimeFont(const QFont& font);
    // Tells the view everything that changed since the last call.
    void flush();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void scheduleFlush();

    // Index 0 is the fixed row, which the view shows as its column header.
    std::vector<std::array<std::string, kColumns>> m_cells;
    int m_rowCount = 1;
    // Data rows the view knows of; only flush() changes it, so the view never sees a row it was
    // not told about.
    int m_shownRows = 0;
    int m_dirtyTop = -1;
    int m_dirtyBottom = -1;
    bool m_headerDirty = false;
    bool m_flushPending = false;
    QVariant m_timeFont;
    Decoder m_decode;
};

// The table: row 0 is the fixed header row, rows 1.. are data rows selected as whole rows.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    struct Selection {
        int top;
        int bottom;
    };

    explicit StringGrid(QWidget* parent = nullptr);

    void setCell(int column, int row, std::string_view text) {
        m_model->setCell(column, row, text);
    }
    QString cell(int column, int row) const { return m_model->cell(column, row); }
    void setDecoder(GridModel::Decoder decoder) { m_model->setDecoder(std::move(decoder)); }
    int rowCount() const { return m_model->gridRowCount(); }
    void setRowCount(int rows) { m_model->setGridRowCount(rows); }

    // The selected range of grid rows; row 1 until the user selects something else.
    Selection selection() const;
    void selectRows(int top, int bottom);
    // Brings the view up to date at once instead of at the next turn of the event loop.
    void flush() const { m_model->flush(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Narrows the font of the two time columns just enough for a whole time text to fit.
    void fitTimeColumns();

    GridModel* m_model;
};
