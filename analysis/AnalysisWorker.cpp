/*
 * Runs the analyses of one video on a detached thread and lets callers ask for them and look in on
 * how far they are. A request marks its state as waiting and queues a task; run() reads the file's
 * facts first, then takes the tasks one by one and sleeps when none are left. The object and the
 * thread share a Work, which lives until both have let go of it. Status, facts and scene cuts are
 * copied out under its mutex, while peaks, sonogram and speech are handed out by reference as the
 * thread fills them.
 */
#include "analysis/AnalysisWorker.h"

#include "analysis/AnalysisCache.h"
#include "analysis/AudioDecoder.h"
#include "analysis/MediaFile.h"
#include "analysis/PeakBuilder.h"
#include "analysis/SceneCutDetector.h"
#include "analysis/SonogramBuilder.h"
#include "analysis/SpeechDetector.h"
#include "core/SpeechFrames.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Room made at once for the columns of a file's sound: as the container says, but never for more
// than a few hours, as a damaged or hostile file may claim any length.
std::size_t reservedColumns(double duration, int perSecond) {
    constexpr double kMostSeconds = 4 * 3600;
    // The extra second is added before rounding up, so 10.2 seconds make room for 12 seconds of
    // columns, and a length of 0 or less still for one.
    return static_cast<std::size_t>(std::ceil(std::clamp(duration, 0.0, kMostSeconds) + 1) *
                                    perSecond);
}

} // namespace

// The mutex guards the tasks, `running`, the status, the facts and the scene cuts. The file name
// and the cache never change after construction, and `cancel` is atomic so that decoding can look
// at it without a lock.
struct AnalysisWorker::Work {
    enum class Task { Peaks, Sonogram, SceneCuts };
    using Status = MediaAnalysis::Status;

    Work(std::string name, std::string cacheFolder)
        : fileName(std::move(name)), cache(std::move(cacheFolder)) {
        // The facts are read without being asked for, so they count as running before the thread
        // starts.
        status.facts = TaskState::Running;
    }

    void request(Task task, TaskState Status::*state);
    void run();
    void readFacts();
    void readPeaks();
    void readSonogram();
    void readSceneCuts();
    void setState(TaskState Status::*state, TaskState value);
    void setDone(double Status::*done, double value);
    // Relaxed order is enough, as the flag only says stop and no other data is read on the
    // strength of it.
    bool cancelled() const { return cancel.load(std::memory_order_relaxed); }

    const std::string fileName;
    const AnalysisCache cache;
    std::atomic<bool> cancel{false};
    AudioPeaks peaks;
    Sonogram sonogram;
    SpeechActivity speech;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<Task> tasks;
    // True from the start, so that waitUntilIdle() called right after construction waits for the
    // facts.
    bool running = true;
    Status status;
    MediaFacts facts;
    std::vector<double> sceneCuts;
};

AnalysisWorker::AnalysisWorker(std::string fileName, std::string cacheFolder)
    : m_work(std::make_shared<Work>(std::move(fileName), std::move(cacheFolder))) {
    // The thread holds its own share of Work and never touches `this`, which may be gone while a
    // task is still ending.
    std::thread([work = m_work] { work->run(); }).detach();
}

AnalysisWorker::~AnalysisWorker() {
    {
        const std::lock_guard lock(m_work->mutex);
        // Set under the mutex: otherwise run() could find the flag unset, miss the notification
        // below and then sleep for good.
        m_work->cancel.store(true);
        m_work->tasks.clear();
    }
    m_work->changed.notify_all();
}

void AnalysisWorker::requestPeaks() {
    m_work->request(Work::Task::Peaks, &Status::peaks);
}

void AnalysisWorker::requestSonogram() {
    m_work->request(Work::Task::Sonogram, &Status::sonogram);
}

void AnalysisWorker::requestSceneCuts() {
    m_work->request(Work::Task::SceneCuts, &Status::sceneCuts);
}

const std::string& AnalysisWorker::fileName() const {
    return m_work->fileName;
}

MediaAnalysis::Status AnalysisWorker::status() const {
    const std::lock_guard lock(m_work->mutex);
    return m_work->status;
}

bool AnalysisWorker::busy() const {
    const std::lock_guard lock(m_work->mutex);
    return m_work->running;
}

void AnalysisWorker::waitUntilIdle() const {
    std::unique_lock lock(m_work->mutex);
    // Idle means that the facts are read and the queue is empty, whether the tasks succeeded or
    // failed.
    m_work->changed.wait(lock, [this] { return !m_work->running; });
}

MediaFacts AnalysisWorker::facts() const {
    const std::lock_guard lock(m_work->mutex);
    return m_work->facts;
}

std::vector<double> AnalysisWorker::sceneCuts() const {
    const std::lock_guard lock(m_work->mutex);
    return m_work->sceneCuts;
}

const AudioPeaks& AnalysisWorker::peaks() const {
    // No lock here: AudioPeaks locks itself, so it can be read while the thread still appends. The
    // reference points into Work and must not outlive this object.
    return m_work->peaks;
}

const Sonogram& AnalysisWorker::sonogram() const {
    return m_work->sonogram;
}

const SpeechActivity& AnalysisWorker::speech() const {
    return m_work->speech;
}

void AnalysisWorker::Work::request(Task task, TaskState Status::*state) {
    {
        const std::lock_guard lock(mutex);
        // Each analysis is queued at most once: a state that is waiting, running, done or failed
        // turns a further request away, so a failure is not tried again.
        if (status.*state != TaskState::NotAsked)
            return;
        status.*state = TaskState::Waiting;
        tasks.push_back(task);
        // Set together with the push, so busy() and waitUntilIdle() count the task before the
        // thread has woken to take it.
        running = true;
    }
    changed.notify_all();
}

void AnalysisWorker::Work::setState(TaskState Status::*state, TaskState value) {
    const std::lock_guard lock(mutex);
    status.*state = value;
}

void AnalysisWorker::Work::setDone(double Status::*done, double value) {
    const std::lock_guard lock(mutex);
    status.*done = value;
}

void AnalysisWorker::Work::run() {
    readFacts();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex);
            if (tasks.empty()) {
                // Done under the same lock that found the queue empty, so no request can slip in
                // between and have its `running` overwritten.
                running = false;
                changed.notify_all();
            }
            changed.wait(lock, [this] { return cancelled() || !tasks.empty(); });
            if (cancelled())
                break;
            task = tasks.front();
            tasks.pop_front();
        }
        // The lock is released by now, so callers can read the status and queue more while the
        // task decodes.
        switch (task) {
        case Task::Peaks:
            readPeaks();
            break;
        case Task::Sonogram:
            readSonogram();
            break;
        case Task::SceneCuts:
            readSceneCuts();
            break;
        }
    }
    const std::lock_guard lock(mutex);
    running = false;
    changed.notify_all();
}

void AnalysisWorker::Work::readFacts() {
    try {
        MediaFile file(fileName, cancel);
        MediaFacts found = file.facts();
        const std::lock_guard lock(mutex);
        facts = std::move(found);
        status.facts = TaskState::Done;
    } catch (const std::exception&) {
        // The lock taken inside the try block is released before a handler runs, so setState() can
        // take the mutex, which is not recursive.
        setState(&Status::facts, TaskState::Failed);
    }
}

// Peaks and speech come from one pass over the sound, so the cache serves them only as a pair:
// when either is missing, both are decoded anew.
void AnalysisWorker::Work::readPeaks() {
    setState(&Status::peaks, TaskState::Running);
    const std::optional<FileIdentity> before = identityOf(fileName);
    double duration = 0;
    {
        // When the facts could not be read this stays 0, and the cache then holds the kept columns
        // only to its general limit.
        const std::lock_guard lock(mutex);
        duration = facts.duration;
    }
    if (before) {
        std::optional<StoredPeaks> kept = cache.peaks(*before, duration);
        std::optional<StoredSpeech> keptSpeech = cache.speech(*before, duration);
        if (kept && keptSpeech) {
            peaks.restore(*kept);
            speech.restore(*keptSpeech);
            const std::lock_guard lock(mutex);
            // All three change under one lock, so nobody sees the peaks done with their progress
            // still short of 1.
            status.peaksFromCache = true;
            status.peaksDone = 1;
            status.peaks = TaskState::Done;
            return;
        }
    }
    try {
        MediaFile file(fileName, cancel);
        peaks.reserve(reservedColumns(file.duration(), AudioPeaks::kColumnsPerSecond));
        speech.reserve(reservedColumns(file.duration(), kSpeechFramesPerSecond));
        PeakBuilder builder(peaks);
        SpeechDetector detector(speech);
        AudioDecoder().decode(
            file, cancel,
            [&](const AudioBlock& block) {
                builder.add(block);
                detector.add(block);
            },
            [&](double done) { setDone(&Status::peaksDone, done); });
        builder.finish();
        detector.finish();
    } catch (const std::exception&) {
        setState(&Status::peaks, TaskState::Failed);
        return;
    }
    if (cancelled())
        return;
    // Kept only when the file stayed the same all through the decoding.
    if (before && identityOf(fileName) == before) {
        // Kept under the identity taken before decoding, the one the next opening will look up if
        // the file is left alone.
        cache.keepPeaks(*before, peaks.stored());
        cache.keepSpeech(*before, speech.stored());
    }
    setState(&Status::peaks, TaskState::Done);
}

void AnalysisWorker::Work::readSonogram() {
    setState(&Status::sonogram, TaskState::Running);
    try {
        MediaFile file(fileName, cancel);
        sonogram.reserve(reservedColumns(file.duration(), Sonogram::kColumnsPerSecond));
        SonogramBuilder builder(sonogram);
        AudioDecoder(SonogramBuilder::kSampleRate)
            .decode(
                file, cancel, [&](const AudioBlock& block) { builder.add(block); },
                [&](double done) { setDone(&Status::sonogramDone, done); });
        builder.finish();
    } catch (const std::exception&) {
        setState(&Status::sonogram, TaskState::Failed);
        return;
    }
    setState(&Status::sonogram, TaskState::Done);
}

void AnalysisWorker::Work::readSceneCuts() {
    setState(&Status::sceneCuts, TaskState::Running);
    const std::optional<FileIdentity> before = identityOf(fileName);
    std::optional<std::vector<double>> cuts;
    if (before)
        cuts = cache.sceneCuts(*before);
    // An empty list from the cache is a result too: a video without cuts is not searched again.
    if (!cuts) {
        try {
            MediaFile file(fileName, cancel);
            cuts = SceneCutDetector().detect(
                file, cancel, [&](double done) { setDone(&Status::sceneCutsDone, done); });
        } catch (const std::exception&) {
            setState(&Status::sceneCuts, TaskState::Failed);
            return;
        }
        if (cancelled())
            return;
        // A file that has vanished since has no identity, which differs from `before`, so its cuts
        // are not kept either.
        if (before && identityOf(fileName) == before)
            cache.keepSceneCuts(*before, *cuts);
    }
    // The cuts and their state are published together, so whoever sees them done finds them in
    // sceneCuts().
    const std::lock_guard lock(mutex);
    sceneCuts = std::move(*cuts);
    status.sceneCutsDone = 1;
    status.sceneCuts = TaskState::Done;
}
