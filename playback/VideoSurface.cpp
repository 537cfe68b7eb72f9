#include "playback/VideoSurface.h"

#include "playback/MpvSession.h"
#include "playback/TransportBar.h"

#include <QPainter>
#include <QtGlobal>

#include <cstddef>
#include <cstdlib>

namespace {

// Rows of a surface handed to libmpv start on 64-byte boundaries, its fast path.
constexpr std::size_t surfaceAlignment = 64;

} // namespace

void VideoSurface::FreeDeleter::operator()(unsigned char* data) const {
    std::free(data);
}

VideoSurface::VideoSurface(MpvSession& session, QWidget* parent)
    : QWidget(parent), m_session(session), m_bar(new TransportBar(this)) {
    // The picture area is painted whole, the bar fills the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(417, 313);
    connect(&m_session, &MpvSession::frameReady, this, [this] { renderFrame(false); });
    connect(&m_session, &MpvSession::startFailed, this, &VideoSurface::setMessage);
}

QRect VideoSurface::pictureRect() const {
    return QRect(0, 0, width(), qMax(0, height() - TransportBar::barHeight));
}

void VideoSurface::setMessage(const QString& message) {
    m_message = message;
    update(pictureRect());
}

void VideoSurface::clearFrame() {
    m_hasFrame = false;
    update(pictureRect());
}

// Runs whenever libmpv asks, shown or not: its video output waits for each frame to be taken,
// so a hidden player that skipped this would stall playback.
void VideoSurface::renderFrame(bool force) {
    const bool newFrame = m_session.takeNewFrame();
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

    if (!m_session.render(m_pixels.get(), width, height, std::size_t(m_frame.bytesPerLine())))
        return;
    if (newFrame)
        m_hasFrame = true;
    update(area);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    // Loading libmpv while the window is still being built and mapped would slow both down.
    m_session.startLoading();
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

void VideoSurface::resizeEvent(QResizeEvent*) {
    m_bar->setGeometry(0, height() - TransportBar::barHeight, width(), TransportBar::barHeight);
    if (m_hasFrame)
        renderFrame(true);
}
