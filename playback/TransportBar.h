#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

// The player's controls: play/pause, stop, a seek slider and the position as time text. It only
// shows what it is told and asks for the rest through its signals.
class TransportBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 32;

    explicit TransportBar(QWidget* parent = nullptr);

    void showPosition(double seconds);
    void showDuration(double seconds);
    void showPaused(bool paused);
    // A factor of the normal speed, shown beside the position unless it is 1.
    void showSpeed(double factor);

signals:
    void playPauseClicked();
    void stopClicked();
    // To land exactly where the slider was clicked, stepped or let go.
    void seekRequested(double seconds);
    // While the handle is dragged: the nearest keyframe is enough to keep up with the mouse.
    void scrubRequested(double seconds);

private:
    void seekFromSlider(int action);

    QToolButton* m_playPause = nullptr;
    QToolButton* m_stop = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_speed = nullptr;
};
