// The entries' text as a whole: finding and replacing it, and its spelling.
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/EntryTable.h"
#include "ui/FindDialog.h"
#include "ui/Labels.h"
#include "ui/Messages.h"
#include "ui/Spelling.h"
#include "ui/SpellingWindow.h"
#include "ui/TextSearch.h"
#include "ui/commands/Command.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Outcomes.h"

#include "core/Messages.h"

#include <algorithm>

namespace {

// The entries of the selected rows; rows past the list's end name no entry.
EntryRange selectedEntries(const CommandContext& c) {
    // Entry 0 stands in row 1. With ten entries, rows 3 to 5 give {2, 4} and rows 9 to 14 give {8,
    // 9}; rows wholly past the end give a last before the first, which is an empty range.
    const EntryTable::Selection rows = c.table->selection();
    return {rows.top - 1, std::min(rows.bottom - 1, c.document.count() - 1)};
}

// Makes the dialog on first use and hands back the same one afterwards. Its connection holds a
// reference to c, so c must outlive the dialog.
FindDialog& findDialog(CommandContext& c) {
    if (!c.find) {
        c.find = new FindDialog(c, c.mainWindow);
        c.find->setObjectName(QStringLiteral("findDialog"));
        // The selection is read when the signal arrives, not when the connection is made, so the
        // dialog gets the rows selected at that moment.
        QObject::connect(c.find, &FindDialog::selectedRowsChosen, c.find,
                         [&c] { c.find->setSelectedEntries(selectedEntries(c)); });
    }
    return *c.find;
}

// Each opening replaces the range the dialog holds with the rows selected now, so a range from an
// earlier opening is not carried over.
void showFindDialog(CommandContext& c, bool replacing) {
    FindDialog& dialog = findDialog(c);
    dialog.setSelectedEntries(selectedEntries(c));
    dialog.showFor(replacing);
}

// Needs c.find to exist. An empty list gives {0, -1}, a range with nothing in it.
EntryRange searchedEntries(const CommandContext& c) {
    return c.find->selectedRowsOnly() ? c.find->selectedEntries()
                                      : EntryRange{0, c.document.count() - 1};
}

// The search the dialog asks for, or none after telling the user why it cannot be made.
std::optional<TextSearch> search(CommandContext& c) {
    TextSearch search(c.find->options());
    // Empty text gives no search and no message; only an expression that is not valid is reported.
    if (c.find->options().text.isEmpty())
        return std::nullopt;
    if (!search.isValid()) {
        c.dialogs.showMessage(text(messages::kBadExpression).arg(search.error()));
        return std::nullopt;
    }
    return search;
}

// The selection made here is also the place findNext goes on from, so repeated searches step
// through the matches.
void selectFound(CommandContext& c, int index) {
    c.table->selectRows(index + 1, index + 1);
    c.table->scrollTo(c.table->model()->index(index + 1, 0));
    if (c.find->movesTheVideo())
        c.player.setCurrentPosition(c.document.entryAt(index).startSeconds);
}

// From the entry after the selected row on, round to the first again.
void findNext(CommandContext& c) {
    // Without a dialog or a text there is nothing to look for yet, so the dialog is opened
    // instead. This check also has to come before search, which reads c.find.
    if (!c.find || c.find->options().text.isEmpty())
        return showFindDialog(c, false);
    const std::optional<TextSearch> s = search(c);
    if (!s)
        return;
    // The bottom row's number is already the index of the entry after it: entry 4 stands in row 5,
    // and the search starts from entry 5.
    const std::optional<int> found = s->find(c.document.entries(), c.document.charset(),
                                             searchedEntries(c), c.table->selection().bottom);
    if (!found)
        return c.dialogs.showMessage(text(messages::kTextNotFound).arg(c.find->options().text));
    selectFound(c, *found);
}

// Replaces in the entries as one change; false, after telling why, when it was refused.
bool replaceIn(CommandContext& c, const TextSearch& s, EntryRange entries,
               const QString& replacement, bool tellCount) {
    // The new texts are worked out apart from the document and stored only after the charset
    // check, so a refusal changes no entry, even when just one text does not fit.
    const ReplacedTexts replaced =
        s.replaceAll(c.document.entries(), c.document.charset(), entries, replacement);
    if (replaced.notInCharset) {
        tell(c, messages::kNotInCharset);
        return false;
    }
    c.document.replaceTexts(replaced.replacements);
    c.table->showEntries();
    if (tellCount)
        c.dialogs.showMessage(text(messages::kEntriesChanged).arg(replaced.replacements.size()));
    return true;
}

// The matches in the selected row's entry, when it has any, then on to the next entry.
void replaceFound(CommandContext& c) {
    const std::optional<TextSearch> s = search(c);
    if (!s)
        return;
    // Read before anything is replaced, and from the bottom row, the same row findNext starts
    // after.
    const int selected = c.table->selection().bottom - 1;
    const EntryRange range = searchedEntries(c);
    // The range kept in the dialog may be older than the list, so the index is also checked
    // against the present count before entryAt. The replacement comes last in the condition: an
    // entry without a match is passed over, and only a refused replacement stops the move to the
    // next match.
    if (selected >= range.first && selected <= range.last && selected < c.document.count() &&
        s->matches(c.document.entryAt(selected), c.document.charset()) &&
        !replaceIn(c, *s, {selected, selected}, c.find->replacement(), false))
        return;
    findNext(c);
}

// Unlike replaceFound, this covers the whole searched range at once, tells how many entries
// changed and leaves the selection where it was.
void replaceAll(CommandContext& c) {
    if (const std::optional<TextSearch> s = search(c))
        replaceIn(c, *s, searchedEntries(c), c.find->replacement(), true);
}

void showSpelling(CommandContext& c) {
    if (!c.spellingWindow) {
        c.spellingWindow = new SpellingWindow(c, *c.spelling, c.mainWindow);
        c.spellingWindow->setObjectName(QStringLiteral("spellingWindow"));
        // Choosing an entry selects its row and scrolls to it without moving the video. The
        // handler refers to c, which must live as long as the connection.
        QObject::connect(c.spellingWindow, &SpellingWindow::entryChosen, c.mainWindow,
                         [&c](int index) {
                             c.table->selectRows(index + 1, index + 1);
                             c.table->scrollTo(c.table->model()->index(index + 1, 0));
                         });
    }
    c.spellingWindow->showAndRaise();
}

// The word chosen in the Spelling window, as a whole word in its case, in every entry.
void replaceEverywhere(CommandContext& c) {
    // Needs the Spelling window to have been made, as does addToDictionary; with no word selected
    // both do nothing.
    const QString word = c.spellingWindow->selectedWord();
    if (word.isEmpty())
        return;
    // The options are set here, not taken from the find dialog: with the word "cat", neither "Cat"
    // nor "catalogue" is changed.
    const TextSearch s({.text = word, .matchCase = true, .wholeWords = true});
    replaceIn(c, s, {0, c.document.count() - 1}, c.spellingWindow->replacement(), true);
}

void addToDictionary(CommandContext& c) {
    const QString word = c.spellingWindow->selectedWord();
    if (!word.isEmpty())
        c.spelling->addToPersonalWords(word);
}

// The commands that replace text carry a step; those that open a window, search or add to the
// dictionary leave the entries alone and have none.
constexpr Command kCommands[] = {
    {.name = "find",
     .caption = labels::kFind,
     .keys = {Qt::ControlModifier | Qt::Key_F},
     .run = [](CommandContext& c) { showFindDialog(c, false); }},
    {.name = "findNext", .caption = labels::kFindNext, .keys = {Qt::Key_F3}, .run = findNext},
    {.name = "replace",
     .caption = labels::kReplace,
     .keys = {Qt::ControlModifier | Qt::Key_H},
     .run = [](CommandContext& c) { showFindDialog(c, true); }},
    // In the find window.
    {.name = "replaceFound",
     .caption = labels::kReplaceFound,
     .step = labels::kReplaceTextStep,
     .run = replaceFound},
    {.name = "replaceAll",
     .caption = labels::kReplaceAll,
     .step = labels::kReplaceAll,
     .run = replaceAll},
    {.name = "spelling", .caption = labels::kSpelling, .run = showSpelling},
    // In the Spelling window.
    {.name = "replaceEverywhere",
     .caption = labels::kReplaceEverywhere,
     .step = labels::kReplaceEverywhere,
     .run = replaceEverywhere},
    {.name = "addToDictionary", .caption = labels::kAddToDictionary, .run = addToDictionary},
};

} // namespace

std::span<const Command> textCommands() {
    return kCommands;
}
