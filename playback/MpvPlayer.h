#pragma once

#include "playback/MediaPlayer.h"

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MpvSession;
class VideoSurface;

// The embedded player over libmpv: a session, and the surface that shows its picture with a
// transport bar (play/pause, stop, seek slider, position as time text) along its bottom.
//
// - libmpv needs LC_NUMERIC "C": set it right after building the QApplication, before the first
//   player is made.
// - Nothing is drawn in a native window, so sibling widgets created after the surface (the
//   caption strips) stay on top of the picture.
// - currentPosition() may be called from any thread; every other call belongs to the GUI thread.
//   On the GUI thread it asks mpv; on any other it gives the position mpv last reported, which
//   follows every frame shown and every seek, a few milliseconds later.
//   Every other thread that reads the position must have finished before the player is
//   destroyed.
// - Writing a position shows the first frame that starts at or after it (half a millisecond of
//   slack); until that frame is shown, reading the position may give the old one or the target.
// - A position written while nothing plays (no file, or one still opening) is ignored, as is
//   stop(): there is nothing to move, and an error box would only puzzle the user. A negative
//   position means the start. A file that cannot be opened raises nothing, since libmpv opens it
//   in the background: loadFailed() reports it and the picture shows the file's name and the
//   player's text.
class MpvPlayer : public MediaPlayer {
    Q_OBJECT

public:
    // Options given to libmpv after the built-in ones, e.g. {"ao", "null"} in tests.
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;

    // libmpv is loaded on a worker thread once the surface is first painted, and started once it
    // is in, so the window shows without waiting for it. setURL() waits for it if need be and
    // raises PlayerError when libmpv cannot be loaded or started; until then the picture shows why.
    // `parent` is the surface's; the surface goes with the player.
    explicit MpvPlayer(QWidget* parent = nullptr, const Options& extraOptions = {});
    ~MpvPlayer() override;

    QWidget* widget() override;
    void setURL(const QString& url) override;
    double currentPosition() const override;
    void setCurrentPosition(double seconds) override;
    void stop() override;
    void setVolume(int volume) override;
    void playPause() override;
    // Ignored while no file is open, like a position written then.
    void frameStep() override;
    void frameBackStep() override;
    void setSpeed(double factor) override;
    double speed() const override;
    void playRange(double from, double to) override;

    bool isPaused() const override;
    // True from the moment a file has opened until it is unloaded or replaced.
    bool hasMedia() const { return m_hasMedia; }
    // The area above the transport bar, in the surface's coordinates.
    QRect pictureRect() const;

signals:
    void fileLoaded();
    // A seek has finished and its frame is on the picture (also after the file has opened).
    void playbackRestarted();
    void loadFailed(const QString& message);

private:
    void connectTransportBar();
    void seek(double seconds, const char* flags);
    void seekExact(double seconds);
    void setPaused(bool paused);
    void stepFrame(const char* mpvCommand);
    void showLoadFailure(const QString& reason);
    // Pauses a range being played once its last frame before the boundary is shown.
    void followRange(double seconds);

    // A range being played: where it starts and ends, and whether its own seek has landed, before
    // which the positions reported are those of before it.
    struct Range {
        double from = 0;
        double to = 0;
        // Seconds of one frame of the video, 0 when unknown.
        double frame = 0;
        bool landed = false;
    };

    std::unique_ptr<MpvSession> m_session;
    // Deleted with the player, unless its parent went first.
    QPointer<VideoSurface> m_surface;
    bool m_hasMedia = false;
    std::optional<Range> m_range;
    // The file last handed to mpv, named in the message when it cannot be played.
    QString m_fileName;
};
