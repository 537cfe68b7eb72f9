#pragma once

#include "core/Errors.h"
#include "core/SubtitleDocument.h"
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/TimelineWindow.h"

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>

class CaptionWatcher;
class EditHistory;
class RecoveryKeeper;
class EntryTable;
class QLabel;
class QLineEdit;
class ShiftDialog;
class TimingCheckWindow;

// The program's window: the video with its caption strips, the fields an entry is composed in,
// the buttons and menu commands, and the table of entries. Each command reads the fields or the
// player, hands the work to the document, and tells the user how it went.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player, Dialogs& dialogs,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    // From now on the list keeps recovery copies in `folder`; none are kept until this is called.
    void keepRecoveryCopiesIn(const std::string& folder);

    // What the timeline window asks of the fields, the list and the table, each a command.
    // Opens the timeline window, or brings it to the front.
    void showTimeline();
    // Puts the span into the start and finish fields, as "Start Time" and "Finish Time" put a
    // position there.
    void takeSpan(double start, double finish);
    // Moves the start field to the shot change before or after its time, or the finish field to
    // two frames before the first shot change not before its time; nothing when there is none.
    void snapToShotChange(TimelineWindow::Snap snap);

    // Runs a command; an error it raises ends it and shows in the error box, and the program goes
    // on. Nothing a command throws ever reaches Qt's event loop.
    template <class Command>
    void runGuarded(Command&& command) noexcept {
        try {
            command();
        } catch (const std::exception& error) {
            showError(errorText(error));
        } catch (...) {
            showError("Unknown error");
        }
    }

protected:
    // Exit and the close box end the program at once; the list's recovery copy is written first.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Control;
    struct MenuItem;
    static const Control kControls[];
    static const MenuItem kMenuItems[];

    // Runs the command of a button or menu item through the guard, as one step that can be
    // taken back when it is named.
    void runCommand(void (*command)(MainWindow&), const char* step);
    void buildControls();
    void buildMenus();
    void addPlayerKeys();
    void connectTimeline();
    void initialiseState();

    // The commands of the buttons and menu items.
    void takeStartTime();
    void takeFinishTime();
    // Whether the entry was added.
    bool addEntry();
    void gotoPosition();
    void removeSelectedRow();
    void loadSelectedRow();
    void stepPosition(double seconds);
    void openVideo();
    void saveSubtitle();
    void openSubtitle();
    void exitProgram();
    void appendSubtitle();
    void shiftAllEntries();
    void exportSubtitle();
    void importSubtitle();
    void replaceSelectedRow();
    void recoverEntries();
    void undo();
    void redo();
    void showHistory();
    void retimeEntry(int index, double start, double finish);
    // Slower (-1) or faster (+1) by one step, or back to the normal speed (0).
    void changeSpeed(int direction);
    void playEntry();
    void playBeforeStart();
    void playAfterFinish();
    void finishAndStartNext();
    void showTimingCheck();
    // Selects the entry's row and moves the video to its start.
    void goToEntry(int index);

    // The strips, from what the watcher found covering the position.
    void showCaption(const QByteArray& firstLine, const QByteArray& secondLine, bool found);
    void takePosition(QLineEdit* field);
    // The seconds of a time field, read as "Add text to the grid" reads it.
    double fieldSeconds(const QLineEdit* field) const;
    // Two frames of the video, or of 25 frames a second while its rate is unknown.
    double twoFrames() const;
    void tell(std::string_view message);
    bool ask(std::string_view question);
    void showError(std::string_view text) noexcept;

    SubtitleDocument& m_document;
    Dialogs& m_dialogs;
    std::unique_ptr<MediaPlayer> m_player;
    QWidget* m_client;
    QWidget* m_picture;
    QLineEdit* m_firstLineEdit = nullptr;
    QLineEdit* m_secondLineEdit = nullptr;
    QLineEdit* m_startTimeEdit = nullptr;
    QLineEdit* m_finishTimeEdit = nullptr;
    EntryTable* m_entryTable = nullptr;
    QLabel* m_upperCaption = nullptr;
    QLabel* m_lowerCaption = nullptr;
    ShiftDialog* m_shiftDialog;
    CaptionWatcher* m_captionWatcher;
    EditHistory* m_history = nullptr;
    RecoveryKeeper* m_recovery = nullptr;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;
    TimelineWindow* m_timeline = nullptr;
    // Made when first opened.
    TimingCheckWindow* m_timingCheck = nullptr;
};
