/*
 * Runs one mpv core for the GUI thread: the library is loaded on a worker, the core is set up by
 * start(), and from then on commands and properties go straight to its handle. News comes back the
 * other way: mpv's threads call two static callbacks, which post a call to the GUI thread, where
 * events become Qt signals and new frames are announced. The handle doubles as the started flag,
 * so the calls that need a running core rely on it, while volume and speed are remembered until it
 * exists. Teardown is shared by the destructor and a failed start, and takes the callbacks away
 * before the render context and the core.
 */
#include "playback/MpvSession.h"

#include "playback/MediaPlayer.h"
#include "playback/MpvLibrary.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdint>

namespace {

// Where a property change event belongs (the reply id given to mpv_observe_property).
enum ObservedProperty : std::uint64_t { TimePos = 1, Duration, Pause };

} // namespace

MpvSession::MpvSession(const Options& extraOptions, QObject* parent)
    : QObject(parent), m_extraOptions(extraOptions) {}

// The worker posts to this object, so it must have finished before anything is torn down.
MpvSession::~MpvSession() {
    if (m_loading.valid())
        m_loading.wait();
    shutDown();
}

void MpvSession::startLoading() {
    // The future is waited on but never read with get(), so it stays valid after the load and each
    // later call stops here: one worker per session.
    if (m_loading.valid())
        return;
    m_loading = std::async(std::launch::async, [this] {
        try {
            MpvLibrary::get();
        } catch (const PlayerError&) {
            // start() raises it again where someone can see it.
        }
        // Posted even when loading failed, so that start() runs on the GUI thread and its error
        // reaches startFailed().
        QMetaObject::invokeMethod(this, &MpvSession::startInBackground, Qt::QueuedConnection);
    });
}

void MpvSession::startInBackground() {
    // ensureStarted() may have started mpv while this call was still waiting in the event loop.
    if (isStarted())
        return;
    try {
        start();
    } catch (const PlayerError& error) {
        emit startFailed(QString::fromLocal8Bit(error.what()));
    }
}

void MpvSession::ensureStarted() {
    if (isStarted())
        return;
    startLoading();
    // This blocks the GUI thread, so the worker's queued startInBackground() cannot run in
    // between; it runs later and finds mpv started.
    m_loading.wait();
    start();
}

void MpvSession::start() {
    // Outside the try block: when this raises, there is no handle yet to clean up.
    m_lib = &MpvLibrary::get();
    try {
        mpv_handle* handle = m_lib->mpv_create();
        if (!handle)
            throw PlayerError("libmpv could not be created (LC_NUMERIC must be \"C\")");
        // Stored before the remaining steps, so that shutDown() finds the handle if one of them
        // raises.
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
            // A video is the one local file chosen: a playlist, a reference or an archive in it
            // opens nothing else, and no address is ever fetched.
            {"access-references", "no"},
            {"demuxer-lavf-o", "protocol_whitelist=[file]"},
            // Without a sound device the video still plays, silently, at its own pace.
            {"audio-fallback-to-null", "yes"},
            {"volume", QByteArray::number(m_volume)},
            {"speed", QByteArray::number(m_speed, 'f', 6)},
            // Sound played slower or faster keeps its pitch, so speech stays understandable.
            {"audio-pitch-correction", "yes"},
        };
        // Appended last and set in order, so an extra option replaces a built-in one of the same
        // name.
        options.insert(options.end(), m_extraOptions.begin(), m_extraOptions.end());
        for (const auto& [name, value] : options) {
            const int rc =
                m_lib->mpv_set_option_string(handle, name.constData(), value.constData());
            if (rc < 0)
                throw PlayerError(name.toStdString() + "=" + value.toStdString() + ": " +
                                  m_lib->mpv_error_string(rc));
        }
        // The options go in before this call because some of them, such as "config", are read
        // while mpv initializes.
        if (const int rc = m_lib->mpv_initialize(handle); rc < 0)
            throw PlayerError(m_lib->mpv_error_string(rc));

        char apiType[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Made before any file can be loaded, since the "libmpv" video output draws through this
        // context.
        if (const int rc = m_lib->mpv_render_context_create(&m_render, handle, params); rc < 0)
            throw PlayerError(m_lib->mpv_error_string(rc));

        m_lib->mpv_observe_property(handle, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
        m_lib->mpv_observe_property(handle, Duration, "duration", MPV_FORMAT_DOUBLE);
        m_lib->mpv_observe_property(handle, Pause, "pause", MPV_FORMAT_FLAG);
        m_lib->mpv_set_wakeup_callback(handle, &MpvSession::onWakeup, this);
        m_lib->mpv_render_context_set_update_callback(m_render, &MpvSession::onRenderUpdate, this);
    } catch (...) {
        // Undoes whatever was reached: without a handle it does nothing, and without a render
        // context it destroys the core alone. isStarted() is false again afterwards, so a later
        // call may retry.
        shutDown();
        throw;
    }
}

void MpvSession::setVolume(int volume) {
    m_volume = volume;
    if (!isStarted())
        return; // applied when mpv starts
    double value = volume;
    if (const int rc = m_lib->mpv_set_property(handle(), "volume", MPV_FORMAT_DOUBLE, &value);
        rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

void MpvSession::setSpeed(double factor) {
    if (!isStarted()) {
        m_speed = factor; // applied when mpv starts
        return;
    }
    if (const int rc = m_lib->mpv_set_property(handle(), "speed", MPV_FORMAT_DOUBLE, &factor);
        rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    // Stored only after mpv has accepted it, so speed() keeps the old factor when the call raises.
    m_speed = factor;
}

void MpvSession::command(std::initializer_list<const char*> args) {
    std::vector<const char*> argv(args);
    // mpv finds the end of the arguments by a null pointer: {"stop"} is passed as {"stop",
    // nullptr}.
    argv.push_back(nullptr);
    if (const int rc = m_lib->mpv_command(handle(), argv.data()); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

std::optional<double> MpvSession::doubleProperty(const char* name) const {
    double value = 0;
    const int rc = m_lib->mpv_get_property(handle(), name, MPV_FORMAT_DOUBLE, &value);
    // Having no value is a normal state and not an error; MpvPlayer::currentPosition() turns the
    // empty result into 0.
    if (rc == MPV_ERROR_PROPERTY_UNAVAILABLE)
        return std::nullopt;
    if (rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    return value;
}

bool MpvSession::flagProperty(const char* name) const {
    // mpv writes a flag as an int, so a bool would be too small to receive it.
    int flag = 0;
    if (const int rc = m_lib->mpv_get_property(handle(), name, MPV_FORMAT_FLAG, &flag); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
    return flag != 0;
}

void MpvSession::setFlagProperty(const char* name, bool value) {
    int flag = value ? 1 : 0;
    if (const int rc = m_lib->mpv_set_property(handle(), name, MPV_FORMAT_FLAG, &flag); rc < 0)
        throw PlayerError(m_lib->mpv_error_string(rc));
}

bool MpvSession::hasPosition() const noexcept {
    double position = 0;
    // Any other error counts as having a position, so MpvPlayer::seek() drops a refused seek only
    // when mpv reports the position as unavailable, and passes the error on otherwise.
    return m_lib->mpv_get_property(handle(), "time-pos", MPV_FORMAT_DOUBLE, &position) !=
           MPV_ERROR_PROPERTY_UNAVAILABLE;
}

// Called by libmpv on its own threads: only hand the work to the GUI thread, once per batch.
void MpvSession::onWakeup(void* session) {
    auto* self = static_cast<MpvSession*>(session);
    // exchange() returns the old value, so only the call that turns the flag from false to true
    // posts: five wakeups before the GUI thread gets there make one drainEvents().
    if (!self->m_eventsQueued.exchange(true))
        QMetaObject::invokeMethod(
            self, [self] { self->drainEvents(); }, Qt::QueuedConnection);
}

void MpvSession::onRenderUpdate(void* session) {
    auto* self = static_cast<MpvSession*>(session);
    if (!self->m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(
            self,
            [self] {
                // Cleared before the signal, so an update that arrives while a slot is taking the
                // frame posts another round.
                self->m_renderQueued = false;
                emit self->frameReady();
            },
            Qt::QueuedConnection);
}

void MpvSession::drainEvents() {
    // Cleared first: a wakeup that comes while draining queues another pass.
    m_eventsQueued = false;
    if (!isStarted())
        return;
    for (;;) {
        // A timeout of 0 returns at once, with MPV_EVENT_NONE when the queue is empty. The event
        // belongs to mpv and lasts until the next wait on this handle, so it is handled before the
        // loop goes round.
        const mpv_event* event = m_lib->mpv_wait_event(handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            return;
        handleEvent(*event);
    }
}

void MpvSession::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        // mpv sends a change without a value when the property becomes unavailable; data must not
        // be read then, and 0 or false is reported instead.
        const bool known = property->format != MPV_FORMAT_NONE;
        if (event.reply_userdata == TimePos) {
            const double seconds = known ? *static_cast<const double*>(property->data) : 0;
            // Relaxed order is enough, as readers on other threads take this one number and infer
            // nothing else from it.
            m_reportedPosition.store(seconds, std::memory_order_relaxed);
            emit positionChanged(seconds);
        } else if (event.reply_userdata == Duration) {
            emit durationChanged(known ? *static_cast<const double*>(property->data) : 0);
        } else if (event.reply_userdata == Pause) {
            emit pausedChanged(known && *static_cast<const int*>(property->data) != 0);
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        emit fileLoaded();
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        emit playbackRestarted();
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        // Sent before loadFailed(), so MpvPlayer has dropped the old file's state and frame by the
        // time it puts up the message.
        emit fileEnded();
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            emit loadFailed(QString::fromUtf8(m_lib->mpv_error_string(end->error)));
        break;
    }
    default:
        break;
    }
}

bool MpvSession::takeNewFrame() {
    // The update call returns a set of bits, of which only the one for a new frame matters here.
    return m_render && (m_lib->mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME);
}

bool MpvSession::render(unsigned char* pixels, int width, int height, std::size_t stride) {
    if (!m_render)
        return false;
    // mpv takes the size and the stride by address but the pixel buffer as the pointer itself. A
    // pixel is four bytes, so a row 16 wide needs a stride of at least 64.
    int size[2] = {width, height};
    char format[] = "bgr0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, pixels},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return m_lib->mpv_render_context_render(m_render, params) >= 0;
}

void MpvSession::shutDown() noexcept {
    if (!handle())
        return;
    // Removed first, so mpv's threads post nothing more to an object that may be on its way out.
    m_lib->mpv_set_wakeup_callback(handle(), nullptr, nullptr);
    if (m_render) {
        m_lib->mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        // Unload while still taking frames, so the video output is never left waiting on us.
        while (m_lib->mpv_wait_event(handle(), 0)->event_id != MPV_EVENT_NONE) {
        }
        // Preset to 1, so if the property cannot be read the unloading below is skipped.
        int idle = 1;
        m_lib->mpv_get_property(handle(), "idle-active", MPV_FORMAT_FLAG, &idle);
        if (!idle) {
            const char* argv[] = {"stop", nullptr};
            // Asynchronous, because this thread has to keep taking frames while mpv unloads the
            // file; waiting for the command here could leave both sides stuck.
            m_lib->mpv_command_async(handle(), 0, argv);
            // Frames taken now are never shown: the smallest aligned surface will do.
            constexpr int side = 16;
            alignas(64) unsigned char scratch[side * side * 4];
            // Bounds the wait, so closing goes on after three seconds even if mpv never reports
            // being idle.
            const QDeadlineTimer deadline(3000);
            while (!deadline.hasExpired()) {
                // The queue was emptied above, so an idle event left from before this stop does
                // not end the loop early.
                const mpv_event* event = m_lib->mpv_wait_event(handle(), 0);
                if (event->event_id == MPV_EVENT_IDLE || event->event_id == MPV_EVENT_SHUTDOWN)
                    break;
                // Queued events are used up first; a frame is taken, or the thread sleeps, only
                // once none is left.
                if (event->event_id != MPV_EVENT_NONE)
                    continue;
                if (takeNewFrame())
                    render(scratch, side, side, side * 4);
                else
                    QThread::msleep(2);
            }
        }
        // The render context has to be freed before the core it was created on is destroyed.
        m_lib->mpv_render_context_free(m_render);
        m_render = nullptr;
    }
    m_lib->mpv_terminate_destroy(m_mpv);
    m_mpv = nullptr;
}
