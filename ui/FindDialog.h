#pragma once

#include "ui/TextSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
struct CommandContext;

// Find and Replace over the entries' lines, one window for both: Find… shows it without the
// replacement. It stays open beside the main window; its buttons run the find and replace
// commands, which read what to do here.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    FindDialog(CommandContext& context, QWidget* mainWindow);

    // Shows it for finding only, or for replacing too, and brings it to the front with the text
    // to find selected.
    void showFor(bool replacing);

    SearchOptions options() const;
    QString replacement() const;
    bool selectedRowsOnly() const;
    bool movesTheVideo() const;
    // The entries that "Selected rows" means: those selected when the window was opened, or
    // when that choice was made.
    EntryRange selectedEntries() const { return m_selected; }
    void setSelectedEntries(EntryRange entries) { m_selected = entries; }

signals:
    // "Selected rows" was chosen, for the rows selected now.
    void selectedRowsChosen();

private:
    QLineEdit* m_findEdit;
    QLabel* m_replaceLabel;
    QLineEdit* m_replaceEdit;
    QCheckBox* m_matchCase;
    QCheckBox* m_wholeWords;
    QCheckBox* m_regularExpression;
    QRadioButton* m_allEntries;
    QRadioButton* m_selectedRows;
    QCheckBox* m_moveVideo;
    QWidget* m_replaceFoundButton;
    QWidget* m_replaceAllButton;
    EntryRange m_selected;
};
