#pragma once

#include "core/DocumentListener.h"

#include <QWidget>

#include <cstddef>
#include <memory>

class MediaPlayer;
class QCheckBox;
class QLabel;
class QProgressBar;
class QScrollBar;
class SubtitleDocument;
class TimelineView;
class VideoFacts;
struct CommandContext;

// The timeline of the open video in a window of its own, beside the main window: the view, its
// switches (keep the position centred, sonogram, find scene cuts), the buttons that snap the times
// to shot changes, and how far the analysis has come. It draws what the video's facts hold and
// asks for the sound once it is first shown. A video without sound that can be read shows "No
// audio in this file".
class TimelineWindow : public QWidget, private DocumentListener {
    Q_OBJECT
public:
    // Its buttons and switches run their commands against `context`.
    TimelineWindow(SubtitleDocument& document, MediaPlayer& player, VideoFacts& video,
                   CommandContext& context, QWidget* mainWindow);
    ~TimelineWindow() override;

    // Shows the window and brings it to the front; the first time right under the main window,
    // at its width. Afterwards it keeps where the user put it for the rest of the run.
    void showAndRaise();

    TimelineView* view() const { return m_view; }
    // Whether the view keeps the position in view; on until the user turns it off, and kept for
    // the next run.
    void setFollowing(bool following);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void entriesInserted(int, int) override { contentChanged(); }
    void entriesChanged(int, int) override { contentChanged(); }
    void entriesRemoved(int, int) override { contentChanged(); }
    void entriesCleared(const std::shared_ptr<const FormerEntries>&) override { contentChanged(); }
    void contentChanged();

    void buildControls(CommandContext& context);
    void videoChanged();
    void factsChanged();
    // The analysis went on: what it has drawn so far and how far it has come.
    void showProgress();
    void showScrollRange();

    SubtitleDocument& m_document;
    VideoFacts& m_video;
    bool m_placed = false;
    std::size_t m_peaksShown = 0;
    std::size_t m_sonogramShown = 0;

    TimelineView* m_view = nullptr;
    QCheckBox* m_followCheck = nullptr;
    QCheckBox* m_sonogramCheck = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};
