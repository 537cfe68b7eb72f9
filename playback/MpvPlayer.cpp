#include "MpvPlayer.h"

#include "MpvSession.h"
#include "TransportBar.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QtGlobal>

#include <cstdlib>

namespace {

// Rows of a surface handed to libmpv start on 64-byte boundaries, its fast path.
constexpr std::size_t surfaceAlignment = 64;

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

void MpvPlayer::FreeDeleter::operator()(unsigned char* data) const {
    std::free(data);
}

MpvPlayer::MpvPlayer(QWidget* parent, const Options& extraOptions)
    : QWidget(parent), m_session(std::make_unique<MpvSession>(extraOptions)) {
    // The picture area is painted whole, the bar fills the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    createTransportBar();
    resize(417, 313);

    MpvSession* session = m_session.get();
    connect(session, &MpvSession::fileLoaded, this, [this] {
        m_hasMedia = true;
        emit fileLoaded();
    });
    connect(session, &MpvSession::playbackRestarted, this, &MpvPlayer::playbackRestarted);
    connect(session, &MpvSession::fileEnded, this, [this] {
        m_hasMedia = false;
        m_hasFrame = false;
        update(pictureRect());
    });
    connect(session, &MpvSession::loadFailed, this, &MpvPlayer::showLoadFailure);
    connect(session, &MpvSession::startFailed, this, [this](const QString& message) {
        m_message = message;
        update(pictureRect());
    });
    connect(session, &MpvSession::frameReady, this, [this] { renderFrame(false); });
    connect(session, &MpvSession::positionChanged, m_bar, &TransportBar::showPosition);
    connect(session, &MpvSession::durationChanged, m_bar, &TransportBar::showDuration);
    connect(session, &MpvSession::pausedChanged, m_bar, &TransportBar::showPaused);
}

MpvPlayer::~MpvPlayer() = default;

void MpvPlayer::createTransportBar() {
    m_bar = new TransportBar(this);
    connect(m_bar, &TransportBar::playPauseClicked, this,
            [this] { warnOnFailure("Play/pause", [this] { playPause(); }); });
    connect(m_bar, &TransportBar::stopClicked, this,
            [this] { warnOnFailure("Stop", [this] { stop(); }); });
    connect(m_bar, &TransportBar::seekRequested, this,
            [this](double seconds) { warnOnFailure("Seek", [&] { seekExact(seconds); }); });
    connect(m_bar, &TransportBar::scrubRequested, this, [this](double seconds) {
        warnOnFailure("Seek", [&] { seek(seconds, "absolute+keyframes"); });
    });
}

QRect MpvPlayer::pictureRect() const {
    return QRect(0, 0, width(), qMax(0, height() - TransportBar::barHeight));
}

void MpvPlayer::setURL(const QString& url) {
    m_session->ensureStarted();
    m_message.clear();
    if (url.isEmpty()) {
        m_session->command({"stop"});
        m_hasMedia = false;
        m_hasFrame = false;
        update(pictureRect());
        return;
    }
    // A file opened after stop() must play by itself too.
    m_session->setFlagProperty("pause", false);
    const QByteArray name = QFile::encodeName(url);
    m_session->command({"loadfile", name.constData(), "replace"});
    m_fileName = QFileInfo(url).fileName();
    update(pictureRect());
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
    if (!m_session->isStarted() || !m_hasMedia)
        return;
    // Paused first, so the step starts from the frame in view and not from one played meanwhile.
    setPaused(true);
    m_session->command({mpvCommand});
}

void MpvPlayer::showLoadFailure(const QString& reason) {
    m_message = m_fileName + QStringLiteral(": ") + reason;
    emit loadFailed(m_message);
    update(pictureRect());
}

// Runs whenever libmpv asks, shown or not: its video output waits for each frame to be taken,
// so a hidden player that skipped this would stall playback.
void MpvPlayer::renderFrame(bool force) {
    const bool newFrame = m_session->takeNewFrame();
    if (!newFrame && !force)
        return;

    const QRect area = pictureRect();
    const qreal ratio = devicePixelRatioF();
    const int width = qMax(16, qRound(area.width() * ratio));
    const int height = qMax(16, qRound(area.height() * ratio));
    if (m_frame.width() != width || m_frame.height() != height) {
        const std::size_t stride =
            (std::size_t(width) * 4 + surfaceAlignment - 1) / surfaceAlignment * surfaceAlignment;
        m_pixels.reset(
            static_cast<unsigned char*>(std::aligned_alloc(surfaceAlignment, stride * height)));
        if (!m_pixels) {
            m_frame = QImage();
            return;
        }
        // "bgr0" is Format_RGB32's byte order on a little-endian machine.
        m_frame = QImage(m_pixels.get(), width, height, qsizetype(stride), QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(ratio);
    }

    if (!m_session->render(m_pixels.get(), width, height, std::size_t(m_frame.bytesPerLine())))
        return;
    if (newFrame)
        m_hasFrame = true;
    update(area);
}

void MpvPlayer::paintEvent(QPaintEvent*) {
    // Loading libmpv while the window is still being built and mapped would slow both down.
    m_session->startLoading();
    QPainter painter(this);
    const QRect area = pictureRect();
    if (m_hasFrame && !m_frame.isNull())
        painter.drawImage(area, m_frame);
    else
        painter.fillRect(area, Qt::black);
    if (!m_message.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         m_message);
    }
}

void MpvPlayer::resizeEvent(QResizeEvent*) {
    m_bar->setGeometry(0, height() - TransportBar::barHeight, width(), TransportBar::barHeight);
    if (m_hasFrame)
        renderFrame(true);
}
