#pragma once

#include "core/SubtitleDocument.h"
#include "playback/MediaPlayer.h"
#include "ui/Dialogs.h"
#include "ui/EntryFields.h"
#include "ui/RecoveryKeeper.h"
#include "ui/commands/CommandContext.h"
#include "ui/commands/Guard.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>

class CaptionWatcher;
class MediaModuleLoader;
class NoticeLine;
class QLabel;

// The program's window: the video with its caption strips, the fields an entry is composed in,
// the buttons and menus, and the table of entries. It lays them out and wires them to the
// commands (ui/commands), which do the work.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `media` opens the media module for Import and the analysis of videos when they first need it.
    MainWindow(SubtitleDocument& document, std::unique_ptr<MediaPlayer> player, Dialogs& dialogs,
               MediaModuleLoader& media, QWidget* parent = nullptr);
    ~MainWindow() override;

    // From now on the list keeps recovery copies in `folder`, written `delayMs` after a change;
    // none are kept until this is called. Copies that an earlier run which did not end by Exit
    // left there are offered in a line under the menu.
    void keepRecoveryCopiesIn(const std::string& folder, int delayMs = RecoveryKeeper::kDelayMs);
    // From now on what the timeline reads of a video is kept in `folder` for the next run.
    void keepAnalysisResultsIn(const std::string& folder);

    // From now on the words the user adds to the spelling check's dictionary are kept in
    // `fileName` for the next run; until then they are kept for this run only.
    void keepPersonalWordsIn(const std::string& fileName);

    // Opens the timeline window, or brings it to the front.
    void showTimeline();

    // Runs work through the guard every command runs in.
    template <class Work>
    void runGuarded(Work&& work) noexcept {
        ::runGuarded(m_dialogs, work);
    }

protected:
    // Exit and the close box end the program at once; the list's recovery copy is written first.
    void closeEvent(QCloseEvent* event) override;

private:
    struct Control;
    static const Control kControls[];

    void buildControls();
    // The line that offers recovery copies: across the top of the client area, under the menu.
    void placeRecoveryOffer();
    void connectTimeline();
    void initialiseState();
    // The strips, from what the watcher found covering the position.
    void showCaption(const QByteArray& firstLine, const QByteArray& secondLine, bool found);

    SubtitleDocument& m_document;
    Dialogs& m_dialogs;
    std::unique_ptr<MediaPlayer> m_player;
    CommandContext m_context;
    QWidget* m_client;
    NoticeLine* m_recoveryOffer = nullptr;
    std::optional<EntryFields> m_fields;
    QLabel* m_upperCaption = nullptr;
    QLabel* m_lowerCaption = nullptr;
};
