#pragma once

#include "core/DocumentListener.h"
#include "ui/SpellingCheck.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QTreeView;
class Spelling;
class SpellingFindingsModel;
class SubtitleDocument;
struct CommandContext;

// The entries with words the spelling check does not know, in a window of its own beside the
// main window: each word with its suggestions, the language to check in, and the words to put
// in place of one everywhere. While shown it checks the list on a thread of its own, again after
// every change; while closed it keeps nothing and does nothing.
class SpellingWindow : public QWidget, private DocumentListener {
    Q_OBJECT
public:
    SpellingWindow(CommandContext& context, Spelling& spelling, QWidget* mainWindow);
    ~SpellingWindow() override;

    // Shows the window and brings it to the front; the first time right of the main window.
    void showAndRaise();
    // The word of the finding selected, and what to put in its place; empty when none.
    QString selectedWord() const;
    QString replacement() const;
    // Whether the findings are not yet those of the list as it stands: a check is running or
    // waiting to run, or the dictionary is being read.
    bool isChecking() const;

signals:
    // An entry of the list was double-clicked.
    void entryChosen(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void entriesInserted(int first, int last) override;
    void entriesChanged(int first, int last) override;
    void entriesRemoved(int first, int last) override;
    void entriesCleared(const std::shared_ptr<const FormerEntries>& former) override;

    void buildControls(CommandContext& context);
    void showLanguages();
    void checkSoon();
    void check();
    void takeFindings();
    void takeSuggestions();
    void showSelectedSuggestions();
    void showSummary();

    SubtitleDocument& m_document;
    Spelling& m_spelling;
    std::unique_ptr<SpellingCheck> m_running;
    // Whether the running check's findings are shown, while it goes on to find suggestions.
    bool m_checked = false;
    // A check was asked for while one was running, which was cancelled for it.
    bool m_checkAgain = false;
    KnownWords m_known;
    int m_knownGeneration = -1;
    QTimer m_checkTimer;
    bool m_placed = false;

    SpellingFindingsModel* m_model = nullptr;
    QComboBox* m_languageBox = nullptr;
    QLabel* m_summary = nullptr;
    QTreeView* m_list = nullptr;
    QComboBox* m_replacementBox = nullptr;
};
