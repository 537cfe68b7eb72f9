#pragma once

#include <QObject>

#include <stdexcept>
#include <string>

class QString;
class QWidget;

// A failure the player reports; what() is the player's own text.
class PlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The embedded player as the program uses it, each operation raising PlayerError on failure. Only
// currentPosition() may be called from a thread other than the GUI thread.
class MediaPlayer : public QObject {
    Q_OBJECT

public:
    explicit MediaPlayer(QObject* parent = nullptr) : QObject(parent) {}

    // The picture with the player's own transport bar, to be placed in a window.
    virtual QWidget* widget() = 0;

    // Opens the named file and starts playing it; an empty name unloads.
    virtual void setURL(const QString& url) = 0;
    // Seconds from the start of the media; 0 when nothing is loaded.
    virtual double currentPosition() const = 0;
    // Unchecked: a position before the start or past the end is the player's to handle.
    virtual void setCurrentPosition(double seconds) = 0;
    // Pauses and goes back to the start; the file stays loaded.
    virtual void stop() = 0;
    // 0 to 100.
    virtual void setVolume(int volume) = 0;

    // Pauses when playing and plays when paused, as the player's own button does.
    virtual void playPause() = 0;
    // Pause, then show the next frame, or the previous one: a step starts from the frame in view.
    virtual void frameStep() = 0;
    virtual void frameBackStep() = 0;
    // Whether playback stands still: paused, stopped or with nothing loaded.
    virtual bool isPaused() const { return true; }

    // Playback speed as a factor of the normal one, the pitch of the sound kept. It stays for the
    // files opened later.
    virtual void setSpeed(double factor) = 0;
    virtual double speed() const = 0;
    // Moves to `from` as setCurrentPosition() does and plays from there, then pauses on the frame
    // that setCurrentPosition(to) shows. Any other move, play/pause or step before ends it there.
    // Ignored while no file is open.
    virtual void playRange(double from, double to) = 0;

signals:
    // On the GUI thread, whenever the position the player reports may have changed: each frame
    // while playing, after a seek, a stop or an unload. Other threads read currentPosition().
    void positionChanged(double seconds);
    // On the GUI thread, whenever playback starts or stops moving.
    void pausedChanged(bool paused);
};
