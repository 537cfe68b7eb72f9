#include "playback/MpvPlayer.h"

#include "playback/MpvSession.h"
#include "playback/TransportBar.h"
#include "playback/VideoSurface.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtGlobal>

#include <cmath>

namespace {

// How near the start of a range the position must be when a seek lands for it to be the range's
// own: an exact seek lands on the frame at the time or just before it.
constexpr double kLandingSlack = 0.5;

// The bar's own controls swallow errors: nothing outside the player is there to show them.
template <typename Operation>
void warnOnFailure(const char* control, Operation operation) {
    try {
        operation();
    } catch (const PlayerError& error) {
        qWarning("%s: %s", control, error.what());
    }
}

} // namespace

MpvPlayer::MpvPlayer(QWidget* parent, const Options& extraOptions)
    : m_session(std::make_unique<MpvSession>(extraOptions)),
      m_surface(new VideoSurface(*m_session, parent)) {
    MpvSession* session = m_session.get();
    connect(session, &MpvSession::positionChanged, this, &MediaPlayer::positionChanged);
    connect(session, &MpvSession::pausedChanged, this, &MediaPlayer::pausedChanged);
    connect(session, &MpvSession::fileLoaded, this, [this] {
        m_hasMedia = true;
        emit fileLoaded();
    });
    connect(session, &MpvSession::playbackRestarted, this, &MpvPlayer::playbackRestarted);
    connect(session, &MpvSession::playbackRestarted, this, [this] {
        // A seek asked for before the range may land after it began; only its own seek counts.
        if (m_range && !m_range->landed) {
            warnOnFailure("Play range", [this] {
                const std::optional<double> now = m_session->doubleProperty("time-pos");
                m_range->landed = now && std::abs(*now - m_range->from) < kLandingSlack;
            });
        }
    });
    connect(session, &MpvSession::positionChanged, this, &MpvPlayer::followRange);
    // Paused by anything but the range itself, e.g. at the end of the file: the range is over.
    connect(session, &MpvSession::pausedChanged, this, [this](bool paused) {
        if (paused && m_range && m_range->landed)
            m_range.reset();
    });
    connect(session, &MpvSession::fileEnded, this, [this] {
        m_range.reset();
        m_hasMedia = false;
        if (m_surface)
            m_surface->clearFrame();
    });
    connect(session, &MpvSession::loadFailed, this, &MpvPlayer::showLoadFailure);
    connectTransportBar();
}

MpvPlayer::~MpvPlayer() {
    // The surface draws through the session, so it goes first.
    delete m_surface.data();
}

void MpvPlayer::connectTransportBar() {
    TransportBar* bar = m_surface->transportBar();
    MpvSession* session = m_session.get();
    connect(session, &MpvSession::positionChanged, bar, &TransportBar::showPosition);
    connect(session, &MpvSession::durationChanged, bar, &TransportBar::showDuration);
    connect(session, &MpvSession::pausedChanged, bar, &TransportBar::showPaused);

    connect(bar, &TransportBar::playPauseClicked, this,
            [this] { warnOnFailure("Play/pause", [this] { playPause(); }); });
    connect(bar, &TransportBar::stopClicked, this,
            [this] { warnOnFailure("Stop", [this] { stop(); }); });
    connect(bar, &TransportBar::seekRequested, this,
            [this](double seconds) { warnOnFailure("Seek", [&] { seekExact(seconds); }); });
    connect(bar, &TransportBar::scrubRequested, this, [this](double seconds) {
        warnOnFailure("Seek", [&] { seek(seconds, "absolute+keyframes"); });
    });
}

QWidget* MpvPlayer::widget() {
    return m_surface;
}

QRect MpvPlayer::pictureRect() const {
    return m_surface ? m_surface->pictureRect() : QRect();
}

void MpvPlayer::setURL(const QString& url) {
    m_range.reset();
    m_session->ensureStarted();
    if (m_surface)
        m_surface->setMessage(QString());
    if (url.isEmpty()) {
        m_session->command({"stop"});
        m_hasMedia = false;
        if (m_surface)
            m_surface->clearFrame();
        return;
    }
    // A file opened after stop() must play by itself too.
    m_session->setFlagProperty("pause", false);
    const QByteArray name = QFile::encodeName(url);
    m_session->command({"loadfile", name.constData(), "replace"});
    m_fileName = QFileInfo(url).fileName();
}

double MpvPlayer::currentPosition() const {
    // Another thread (the caption watcher, a hundred times a second) gets the position mpv last
    // reported: asking mpv would take its core's lock and wake its playback thread every time.
    if (QThread::currentThread() != thread())
        return m_session->reportedPosition();
    if (!m_session->isStarted())
        return 0;
    return m_session->doubleProperty("time-pos").value_or(0);
}

void MpvPlayer::setCurrentPosition(double seconds) {
    seekExact(seconds);
}

void MpvPlayer::stop() {
    if (!m_session->isStarted())
        return;
    setPaused(true);
    seekExact(0);
}

void MpvPlayer::setVolume(int volume) {
    m_session->setVolume(volume);
}

bool MpvPlayer::isPaused() const {
    if (!m_session->isStarted())
        return true;
    return m_session->flagProperty("pause");
}

void MpvPlayer::seek(double seconds, const char* flags) {
    m_range.reset();
    if (!m_session->isStarted())
        return; // nothing is playing yet
    // mpv counts a negative absolute time back from the end; here it means the start.
    if (!(seconds > 0))
        seconds = 0;
    const QByteArray target = QByteArray::number(seconds, 'f', 6);
    try {
        m_session->command({"seek", target.constData(), flags});
    } catch (const PlayerError&) {
        // mpv refuses any seek until a file has started playing; there is nothing to move.
        if (!m_session->hasPosition())
            return;
        throw;
    }
}

void MpvPlayer::seekExact(double seconds) {
    // mpv shows the first frame that starts at most 5 ms before the target; moving the target
    // shows the first one that starts at or after it instead (within half a millisecond, the
    // rounding of a time text), so the position read back is never before the one written.
    seek(seconds > 0 ? seconds + 0.0045 : seconds, "absolute+exact");
}

void MpvPlayer::setPaused(bool paused) {
    m_session->setFlagProperty("pause", paused);
}

void MpvPlayer::playPause() {
    m_range.reset();
    if (!m_session->isStarted())
        return;
    setPaused(!isPaused());
}

void MpvPlayer::frameStep() {
    stepFrame("frame-step");
}

void MpvPlayer::frameBackStep() {
    stepFrame("frame-back-step");
}

void MpvPlayer::stepFrame(const char* mpvCommand) {
    m_range.reset();
    if (!m_session->isStarted() || !m_hasMedia)
        return;
    // Paused first, so the step starts from the frame in view and not from one played meanwhile.
    setPaused(true);
    m_session->command({mpvCommand});
}

void MpvPlayer::setSpeed(double factor) {
    m_session->setSpeed(factor);
    if (m_surface)
        m_surface->transportBar()->showSpeed(factor);
}

double MpvPlayer::speed() const {
    return m_session->speed();
}

void MpvPlayer::playRange(double from, double to) {
    if (!m_session->isStarted() || !m_hasMedia)
        return;
    // What mpv reported before belongs to earlier moves, the landing of an earlier seek among them.
    m_session->drainEvents();
    // A frame's length, to stop one frame early; asked once, as mpv's core lock is taken for it.
    double frame = 0;
    warnOnFailure("Play range", [&] {
        const std::optional<double> rate = m_session->doubleProperty("container-fps");
        frame = rate && *rate > 0 ? 1 / *rate : 0;
    });
    seekExact(from);
    m_range = Range{from, to, frame, false};
    setPaused(false);
}

void MpvPlayer::followRange(double seconds) {
    if (!m_range || !m_range->landed)
        return;
    warnOnFailure("Play range", [&] {
        // Paused on the last frame before the boundary, the exact seek moves one frame on, so no
        // frame past it is shown; a position reported late only makes the seek go back.
        const double to = m_range->to;
        if (seconds + m_range->frame < to - 0.0005)
            return;
        m_range.reset();
        setPaused(true);
        seekExact(to);
    });
}

void MpvPlayer::showLoadFailure(const QString& reason) {
    const QString message = m_fileName + QStringLiteral(": ") + reason;
    if (m_surface)
        m_surface->setMessage(message);
    emit loadFailed(message);
}
