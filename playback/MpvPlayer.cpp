#include "MpvPlayer.h"

#include "MpvLibrary.h"
#include "TransportBar.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <QtGlobal>

#include <cstdint>
#include <cstdlib>

namespace {

// Where a property change event belongs (the reply id given to mpv_observe_property).
enum ObservedProperty : std::uint64_t { TimePos = 1, Duration, Pause };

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
    : QWidget(parent), m_extraOptions(extraOptions) {
    // The picture area is painted whole, the bar fills the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    createTransportBar();
    resize(417, 313);
}

void MpvPlayer::startLoading() {
    if (m_loading.valid())
        return;
    m_loading = std::async(std::launch::async, [this] {
        try {
            MpvLibrary::get();
        } catch (const PlayerError&) {
            // start() raises it again where someone can see it.
        }
        QMetaObject::invokeMethod(this, &MpvPlayer::startInBackground, Qt::QueuedConnection);
    });
}

void MpvPlayer::startInBackground() {
    if (m_mpv.load())
        return;
    try {
        start();
    } catch (const PlayerError& error) {
        m_message = QString::fromLocal8Bit(error.what());
        update(pictureRect());
    }
}

void MpvPlayer::ensureStarted() {
    if (m_mpv.load())
        return;
    startLoading();
    m_loading.wait();
    start();
    m_message.clear();
}

void MpvPlayer::start() {
    m_lib = &MpvLibrary::get();
    try {
        mpv_handle* handle = m_lib->mpv_create();
        if (!handle)
            throw PlayerError("libmpv could not be created (LC_NUMERIC must be \"C\")");
        m_mpv.store(handle);

        Options options = {
            {"vo", "libmpv"},
            {"hr-seek", "yes"},
            {"keep-open", "yes"},
            {"idle", "yes"},
            // Frames are handed over when due, so rendering never blocks the GUI thread.
            {"video-timing-offset", "0"},
            {"config", "no"},
            {"load-scripts", "no"},
            {"ytdl", "no"},
            {"osc", "no"},
            {"input-default-bindings", "no"},
            {"input-vo-keyboard", "no"},
            {"sub-auto", "no"},
            // Without a sound device the video still plays, silently, at its own pace.
            {"audio-fallback-to-null", "yes"},
            {"volume", QByteArray::number(m_volume)},
        };
        options.insert(options.end(), m_extraOptions.begin(), m_extraOptions.end());
        for (const auto& [name, value] : options) {
            const int rc =
                m_lib->mpv_set_option_string(handle, name.constData(), value.constData());
            if (rc < 0)
                throw PlayerError(name.toStdString() + "=" + value.toStdString() + ": " +
                                  m_lib->mpv_error_string(rc));
        }
        if (const int rc = m_lib->mpv_initialize(handle); rc < 0)
            throw PlayerError(m_lib->mpv_error_string(rc));

        char apiType[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (const int rc = m_lib->mpv_render_context_create(&m_render, handle, params); rc < 0)
            throw PlayerError(m_lib->mpv_error_string(rc));

        m_lib->mpv_observe_property(handle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
        m_lib->mpv_observe_property(handle, Duration, "duration", MPV_FORMAT_DOUBLE);
        m_lib->mpv_observe_property(handle, Pause, "pause", MPV_FORMAT_FLAG);
        m_lib->mpv_set_wakeup_callback(handle, &MpvPlayer::onWakeup, this);
        m_lib->mpv_render_context_set_update_callback(m_render, &MpvPlayer::onRenderUpdate, this);
    } catch (...) {
        shutDown();
        throw;
    }
}

MpvPlayer::~MpvPlayer() {
    if (m_loading.valid())
        m_loading.wait();
    shutDown();
}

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
    ensureStarted();
    m_message.clear();
    if (url.isEmpty()) {
        command({"stop"});
        m_hasMedia = false;
        m_hasFrame = false;
        update(pictureRect());
        return;
    }
    // A file opened after stop() must play by itself too.
    int playing = 0;
    if (const int rc = m_lib->mpv_set_property(handle(), "pause", MPV_FORMAT_FLAG, &playing);
        rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    const QByteArray name = QFile::encodeName(url);
    command({"loadfile", name.constData(), "replace"});
    m_fileName = QFileInfo(url).fileName();
    update(pictureRect());
}

double MpvPlayer::currentPosition() const {
    // Another thread (the caption watcher, a hundred times a second) gets the position mpv last
    // reported: asking mpv would take its core's lock and wake its playback thread every time.
    if (QThread::currentThread() != thread())
        return m_reportedPosition.load(std::memory_order_relaxed);
    mpv_handle* const mpv = handle();
    if (!mpv)
        return 0;
    double seconds = 0;
    const int rc = m_lib->mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds);
    if (rc == MPV_ERROR_PROPERTY_UNAVAILABLE)
        return 0;
    if (rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    return seconds;
}

void MpvPlayer::setCurrentPosition(double seconds) {
    seekExact(seconds);
}

void MpvPlayer::stop() {
    if (!handle())
        return;
    setPaused(true);
    seekExact(0);
}

void MpvPlayer::setVolume(int volume) {
    m_volume = volume;
    if (!handle())
        return; // applied when mpv starts
    double value = volume;
    if (const int rc = m_lib->mpv_set_property(handle(), "volume", MPV_FORMAT_DOUBLE, &value);
        rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

bool MpvPlayer::isPaused() const {
    if (!handle())
        return true;
    int paused = 0;
    if (const int rc = m_lib->mpv_get_property(handle(), "pause", MPV_FORMAT_FLAG, &paused); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    return paused != 0;
}

void MpvPlayer::command(std::initializer_list<const char*> args) {
    std::vector<const char*> argv(args);
    argv.push_back(nullptr);
    if (const int rc = m_lib->mpv_command(handle(), argv.data()); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

void MpvPlayer::seek(double seconds, const char* flags) {
    if (!handle())
        return; // nothing is playing yet
    // mpv counts a negative absolute time back from the end; here it means the start.
    if (!(seconds > 0))
        seconds = 0;
    const QByteArray target = QByteArray::number(seconds, 'f', 6);
    const char* argv[] = {"seek", target.constData(), flags, nullptr};
    if (const int rc = m_lib->mpv_command(handle(), argv); rc < 0) {
        // mpv refuses any seek until a file has started playing; there is nothing to move.
        double position = 0;
        if (m_lib->mpv_get_property(handle(), "time-pos", MPV_FORMAT_DOUBLE, &position) ==
            MPV_ERROR_PROPERTY_UNAVAILABLE)
            return;
        throw PlayerError(m_lib->mpv_error_string(rc));
    }
}

void MpvPlayer::seekExact(double seconds) {
    // mpv shows the first frame that starts at most 5 ms before the target; moving the target
    // shows the first one that starts at or after it instead (within half a millisecond, the
    // rounding of a time text), so the position read back is never before the one written.
    seek(seconds > 0 ? seconds + 0.0045 : seconds, "absolute+exact");
}

void MpvPlayer::setPaused(bool paused) {
    int flag = paused ? 1 : 0;
    if (const int rc = m_lib->mpv_set_property(handle(), "pause", MPV_FORMAT_FLAG, &flag); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

void MpvPlayer::playPause() {
    if (!handle())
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
    if (!handle() || !m_hasMedia)
        return;
    // Paused first, so the step starts from the frame in view and not from one played meanwhile.
    setPaused(true);
    command({mpvCommand});
}

void MpvPlayer::showPosition(double seconds) {
    m_reportedPosition.store(seconds, std::memory_order_relaxed);
    m_bar->showPosition(seconds);
}

// Called by libmpv on its own threads: only hand the work to the GUI thread, once per batch.
void MpvPlayer::onWakeup(void* player) {
    auto* self = static_cast<MpvPlayer*>(player);
    if (!self->m_eventsQueued.exchange(true))
        QMetaObject::invokeMethod(
            self, [self] { self->drainEvents(); }, Qt::QueuedConnection);
}

void MpvPlayer::onRenderUpdate(void* player) {
    auto* self = static_cast<MpvPlayer*>(player);
    if (!self->m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(
            self, [self] { self->renderFrame(false); }, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents() {
    // Cleared first: a wakeup that comes while draining queues another pass.
    m_eventsQueued = false;
    for (;;) {
        const mpv_event* event = m_lib->mpv_wait_event(handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        const bool known = property->format != MPV_FORMAT_NONE;
        if (event.reply_userdata == TimePos)
            showPosition(known ? *static_cast<const double*>(property->data) : 0);
        else if (event.reply_userdata == Duration)
            m_bar->showDuration(known ? *static_cast<const double*>(property->data) : 0);
        else if (event.reply_userdata == Pause)
            m_bar->showPaused(known && *static_cast<const int*>(property->data) != 0);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_hasMedia = true;
        emit fileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        m_hasMedia = false;
        m_hasFrame = false;
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            m_message = m_fileName + QStringLiteral(": ") +
                        QString::fromUtf8(m_lib->mpv_error_string(end->error));
            emit loadFailed(m_message);
        }
        update(pictureRect());
        break;
    }
    default:
        break;
    }
}

// Runs whenever libmpv asks, shown or not: its video output waits for each frame to be taken,
// so a hidden player that skipped this would stall playback.
void MpvPlayer::renderFrame(bool force) {
    m_renderQueued = false;
    if (!m_render)
        return;
    const bool newFrame = m_lib->mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME;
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

    int size[2] = {width, height};
    char format[] = "bgr0";
    std::size_t stride = std::size_t(m_frame.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_pixels.get()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (m_lib->mpv_render_context_render(m_render, params) < 0)
        return;
    if (newFrame)
        m_hasFrame = true;
    update(area);
}

void MpvPlayer::paintEvent(QPaintEvent*) {
    // Loading libmpv while the window is still being built and mapped would slow both down.
    startLoading();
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

void MpvPlayer::shutDown() noexcept {
    if (!handle())
        return;
    m_lib->mpv_set_wakeup_callback(handle(), nullptr, nullptr);
    if (m_render) {
        m_lib->mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        // Unload while still taking frames, so the video output is never left waiting on us.
        while (m_lib->mpv_wait_event(handle(), 0)->event_id != MPV_EVENT_NONE) {
        }
        int idle = 1;
        m_lib->mpv_get_property(handle(), "idle-active", MPV_FORMAT_FLAG, &idle);
        if (!idle) {
            const char* argv[] = {"stop", nullptr};
            m_lib->mpv_command_async(handle(), 0, argv);
            const QDeadlineTimer deadline(3000);
            while (!deadline.hasExpired()) {
                const mpv_event* event = m_lib->mpv_wait_event(handle(), 0);
                if (event->event_id == MPV_EVENT_IDLE || event->event_id == MPV_EVENT_SHUTDOWN)
                    break;
                if (event->event_id != MPV_EVENT_NONE)
                    continue;
                if (m_lib->mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME)
                    renderFrame(true);
                else
                    QThread::msleep(2);
            }
        }
        m_lib->mpv_render_context_free(m_render);
        m_render = nullptr;
    }
    m_lib->mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}
