#pragma once

#include "core/DocumentListener.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class MediaAnalysis;
class MediaPlayer;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class SubtitleDocument;
class TimelineView;

// The timeline of the open video in a window of its own, beside the main window: the view, its
// switches (keep the position centred, spectrogram, find scene cuts), the buttons that snap the
// times to shot changes, and how far the analysis has come. It analyses the video it is told of:
// the container's keyframes at once, the sound once the window is first shown, spectrogram and
// scene cuts when asked. A video without sound that can be read shows "No audio in this file".
class TimelineWindow : public QWidget, private DocumentListener {
    Q_OBJECT
public:
    enum class Snap { StartToPrevious, StartToNext, FinishBeforeNext };

    // `cacheFolder` keeps results between runs; empty keeps none.
    TimelineWindow(SubtitleDocument& document, MediaPlayer& player, const std::string& cacheFolder,
                   QWidget* mainWindow);
    ~TimelineWindow() override;

    // The video the player plays now; an empty name for none. The analysis of the one before
    // is cancelled.
    void setVideo(const QString& fileName);
    // Shows the window and brings it to the front; the first time right under the main window,
    // at its width. Afterwards it keeps where the user put it for the rest of the run.
    void showAndRaise();

    TimelineView* view() const { return m_view; }
    const MediaAnalysis* analysis() const { return m_analysis.get(); }
    // Keyframes and scene cuts found so far, ascending.
    std::vector<double> shotChanges() const;
    // Frames a second of the video; 0 while unknown.
    double frameRate() const { return m_frameRate; }

signals:
    void snapRequested(Snap snap);
    // The video's frames a second are known, or unknown again (0) for another video.
    void frameRateChanged(double framesPerSecond);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void entriesInserted(int, int) override { contentChanged(); }
    void entriesChanged(int, int) override { contentChanged(); }
    void entriesRemoved(int, int) override { contentChanged(); }
    void entriesCleared(const std::shared_ptr<const FormerEntries>&) override { contentChanged(); }
    void contentChanged();

    void buildControls();
    // Takes what the analysis has found since the last look.
    void takeResults();
    void showScrollRange();

    SubtitleDocument& m_document;
    const std::string m_cacheFolder;
    std::unique_ptr<MediaAnalysis> m_analysis;
    QTimer m_poll;
    bool m_placed = false;
    bool m_factsTaken = false;
    // What the facts said, once taken: the poll asks each time, and the facts hold every keyframe.
    bool m_hasAudio = false;
    bool m_cutsTaken = false;
    std::size_t m_peaksShown = 0;
    std::size_t m_spectrogramShown = 0;
    double m_frameRate = 0;
    std::vector<double> m_keyframes;
    std::vector<double> m_sceneCuts;

    TimelineView* m_view = nullptr;
    QCheckBox* m_followCheck = nullptr;
    QCheckBox* m_spectrogramCheck = nullptr;
    QPushButton* m_sceneCutsButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};
