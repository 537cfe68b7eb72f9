#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The boxes and file dialogs the commands use, so tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain box with the text and an OK button.
    virtual void showMessage(const QString& text) = 0;
    // Caption "Confirm", buttons Yes and No; true only for Yes.
    virtual bool confirm(const QString& text) = 0;
    // One text field holding `text`, selected, with OK and Cancel; nothing when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& text) = 0;
    // The shared open dialog and the save dialog. Each remembers the name last chosen in it;
    // a cancelled dialog gives an empty name.
    virtual QString openFileName() = 0;
    virtual QString saveFileName() = 0;
    // The import dialog: an open dialog of its own, which remembers the name last chosen in it
    // and leaves the shared one's alone. A cancelled dialog gives an empty name.
    virtual QString importFileName() = 0;
    // The export dialog, titled "Export": a save dialog with a choice of `filters`
    // ("SubRip (*.srt)", ...). It offers `suggested` (a file name without its extension) with the
    // extension of the filter chosen, in that file's folder, or else the name last chosen in it;
    // it remembers the filter last chosen, and `filter` learns the index of the one chosen. A
    // cancelled dialog gives an empty name.
    virtual QString exportFileName(const QString& suggested, const QStringList& filters,
                                   int& filter) = 0;
    // The text subtitle tracks of a video being imported, one line each, `preselected` chosen at
    // first; the index of the one chosen, or nothing when cancelled.
    virtual std::optional<int> chooseSubtitleTrack(const QStringList& tracks, int preselected) = 0;
    // The kept recovery copies, a row of columns each (when, entries, first text, from), with
    // Open and Cancel; the index of the row chosen, or nothing when cancelled.
    virtual std::optional<int> chooseRecoveryCopy(const QStringList& columns,
                                                  const QList<QStringList>& rows) = 0;
    // The error box: caption "Vantrel", error icon, OK.
    virtual void showError(const QString& text) = 0;
};
