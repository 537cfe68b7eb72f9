#pragma once

class CaptionWatcher;
class Dialogs;
class EditHistory;
class EntryFields;
class EntryTable;
class FindDialog;
class MediaPlayer;
class QWidget;
class RecoveryKeeper;
class ShiftDialog;
class Spelling;
class SpellingWindow;
class SubtitleDocument;
class TimelineWindow;
class TimingCheckWindow;
class VideoFacts;

// What the commands work on: handed in by main(), or made by the main window, which fills this in
// as it makes them. Commands run only once it is whole.
struct CommandContext {
    SubtitleDocument& document;
    MediaPlayer& player;
    Dialogs& dialogs;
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
    FindDialog* find = nullptr;
    Spelling* spelling = nullptr;
    SpellingWindow* spellingWindow = nullptr;
};
