#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <future>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
struct mpv_event;
struct MpvLibrary;

// One libmpv instance with a software render context, driven from the GUI thread. Failures raise
// PlayerError with libmpv's text.
//
// - libmpv needs LC_NUMERIC "C": set it right after building the QApplication, before the first
//   session is made.
// - libmpv's events are taken on the GUI thread and come out as this object's signals.
// - reportedPosition() may be called from any thread; every other call belongs to the GUI thread.
class MpvSession : public QObject {
    Q_OBJECT

public:
    // Options given to libmpv after the built-in ones, e.g. {"ao", "null"} in tests.
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;

    explicit MpvSession(const Options& extraOptions = {}, QObject* parent = nullptr);
    // Every other thread that reads reportedPosition() must have finished before.
    ~MpvSession() override;

    // Loads libmpv on a worker thread, once, and starts mpv when it is in unless something has
    // needed it before; a failure then comes out as startFailed().
    void startLoading();
    // Starts mpv now, waiting for its library if need be. Raises PlayerError.
    void ensureStarted();
    bool isStarted() const { return m_mpv.load() != nullptr; }

    // Applied at once when mpv runs, else when it starts.
    void setVolume(int volume);
    // The same for the playback speed, a factor of the normal one.
    void setSpeed(double factor);
    double speed() const { return m_speed; }

    // The calls below need a started session.
    void command(std::initializer_list<const char*> args);
    // Empty while mpv has no value for it, e.g. "time-pos" with nothing playing.
    std::optional<double> doubleProperty(const char* name) const;
    bool flagProperty(const char* name) const;
    void setFlagProperty(const char* name, bool value);
    // False only when mpv says it has no position: no file has started playing.
    bool hasPosition() const noexcept;
    // Handles every event mpv has queued, now instead of at the next turn of the event loop.
    void drainEvents();

    // The position mpv last reported, from any thread: it follows every frame shown and every
    // seek, a few milliseconds later, without taking mpv's core lock.
    double reportedPosition() const { return m_reportedPosition.load(std::memory_order_relaxed); }

    // After frameReady(): whether mpv has a new frame to show. Taking it is what lets playback go
    // on, so it must be asked whether the picture is shown or not.
    bool takeNewFrame();
    // Draws the current frame as "bgr0" rows of `stride` bytes; false when nothing was drawn.
    bool render(unsigned char* pixels, int width, int height, std::size_t stride);

signals:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void pausedChanged(bool paused);
    void fileLoaded();
    // A seek has finished and its frame is ready (also after the file has opened).
    void playbackRestarted();
    // The file is unloaded, replaced or could not be opened.
    void fileEnded();
    // Right after fileEnded() for a file that could not be played; `reason` is libmpv's text.
    void loadFailed(const QString& reason);
    // Starting in the background failed; ensureStarted() raises the same again.
    void startFailed(const QString& message);
    // libmpv has something to render: call takeNewFrame().
    void frameReady();

private:
    static void onWakeup(void* session);
    static void onRenderUpdate(void* session);

    mpv_handle* handle() const { return m_mpv.load(); }
    void startInBackground();
    void start();
    void handleEvent(const mpv_event& event);
    void shutDown() noexcept;

    Options m_extraOptions;
    int m_volume = 100;
    double m_speed = 1;
    std::future<void> m_loading;
    const MpvLibrary* m_lib = nullptr;
    std::atomic<double> m_reportedPosition{0};
    // Set once mpv has started.
    std::atomic<mpv_handle*> m_mpv{nullptr};
    mpv_render_context* m_render = nullptr;
    std::atomic<bool> m_eventsQueued{false};
    std::atomic<bool> m_renderQueued{false};
};
