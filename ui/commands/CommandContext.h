#pragma once

#include <QString>

class CaptionWatcher;
class Dialogs;
class EditHistory;
class EntryFields;
class EntryTable;
class FindDialog;
class FixTimingDialog;
class FrameRateDialog;
class MediaModuleLoader;
class MediaPlayer;
class QWidget;
class RecoveryKeeper;
class ShiftDialog;
class Spelling;
class SpellingWindow;
class SubtitleDocument;
class SynchroniseDialog;
class TimelineWindow;
class TimingCheckWindow;
class TwoPointDialog;
class VideoFacts;

// What the commands work on: handed in by main(), or made by the main window, which fills this in
// as it makes them. Commands run only once it is whole.
struct CommandContext {
    SubtitleDocument& document;
    MediaPlayer& player;
    Dialogs& dialogs;
    // Import and the analysis of videos run in the media module, loaded when first needed.
    MediaModuleLoader& media;
    QWidget* mainWindow = nullptr;
    EntryFields* fields = nullptr;
    EntryTable* table = nullptr;
    EditHistory* history = nullptr;
    RecoveryKeeper* recovery = nullptr;
    VideoFacts* video = nullptr;
    CaptionWatcher* watcher = nullptr;
    ShiftDialog* shiftDialog = nullptr;
    TimelineWindow* timeline = nullptr;
    // Made when first opened.
    TimingCheckWindow* timingCheck = nullptr;
    FixTimingDialog* fixTimingDialog = nullptr;
    FrameRateDialog* frameRateDialog = nullptr;
    TwoPointDialog* twoPointDialog = nullptr;
    SynchroniseDialog* synchroniseDialog = nullptr;
    FindDialog* find = nullptr;
    Spelling* spelling = nullptr;
    SpellingWindow* spellingWindow = nullptr;
};

// The dialog `member` points to, made over the main window the first time it is asked for, and
// called `name`.
template <class Dialog>
Dialog& madeOnFirstUse(CommandContext& c, Dialog* CommandContext::*member, const char* name) {
    if (!(c.*member)) {
        c.*member = new Dialog(c.mainWindow);
        (c.*member)->setObjectName(QString::fromLatin1(name));
    }
    return *(c.*member);
}
