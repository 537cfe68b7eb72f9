#include "analysis/AnalysisWorker.h"

#include "analysis/AudioDecoder.h"
#include "analysis/MediaFile.h"
#include "analysis/PeakBuilder.h"
#include "analysis/SceneCutDetector.h"
#include "analysis/SonogramBuilder.h"
#include "analysis/SpeechDetector.h"
#include "core/SpeechFrames.h"

#include <cmath>

AnalysisWorker::AnalysisWorker(std::string fileName, std::string cacheFolder)
    : m_fileName(std::move(fileName)), m_cache(std::move(cacheFolder)) {
    m_status.facts = TaskState::Running;
    m_thread = std::thread([this] { run(); });
}

AnalysisWorker::~AnalysisWorker() {
    {
        const std::lock_guard lock(m_mutex);
        m_cancel.store(true);
        m_tasks.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void AnalysisWorker::requestPeaks() {
    request(Task::Peaks, &Status::peaks);
}

void AnalysisWorker::requestSonogram() {
    request(Task::Sonogram, &Status::sonogram);
}

void AnalysisWorker::requestSceneCuts() {
    request(Task::SceneCuts, &Status::sceneCuts);
}

void AnalysisWorker::request(Task task, TaskState Status::*state) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_status.*state != TaskState::NotAsked)
            return;
        m_status.*state = TaskState::Waiting;
        m_tasks.push_back(task);
        m_running = true;
    }
    m_changed.notify_all();
}

MediaAnalysis::Status AnalysisWorker::status() const {
    const std::lock_guard lock(m_mutex);
    return m_status;
}

bool AnalysisWorker::busy() const {
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void AnalysisWorker::waitUntilIdle() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_running; });
}

MediaFacts AnalysisWorker::facts() const {
    const std::lock_guard lock(m_mutex);
    return m_facts;
}

std::vector<double> AnalysisWorker::sceneCuts() const {
    const std::lock_guard lock(m_mutex);
    return m_sceneCuts;
}

void AnalysisWorker::setState(TaskState Status::*state, TaskState value) {
    const std::lock_guard lock(m_mutex);
    m_status.*state = value;
}

void AnalysisWorker::setDone(double Status::*done, double value) {
    const std::lock_guard lock(m_mutex);
    m_status.*done = value;
}

void AnalysisWorker::run() {
    readFacts();
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            if (m_tasks.empty()) {
                m_running = false;
                m_changed.notify_all();
            }
            m_changed.wait(lock, [this] { return cancelled() || !m_tasks.empty(); });
            if (cancelled())
                break;
            task = m_tasks.front();
            m_tasks.pop_front();
        }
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
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_changed.notify_all();
}

void AnalysisWorker::readFacts() {
    try {
        MediaFile file(m_fileName, m_cancel);
        MediaFacts facts = file.facts();
        const std::lock_guard lock(m_mutex);
        m_facts = std::move(facts);
        m_status.facts = TaskState::Done;
    } catch (const std::exception&) {
        setState(&Status::facts, TaskState::Failed);
    }
}

void AnalysisWorker::readPeaks() {
    setState(&Status::peaks, TaskState::Running);
    const std::optional<FileIdentity> before = identityOf(m_fileName);
    if (before) {
        std::optional<std::vector<PeakColumn>> kept = m_cache.peaks(*before);
        std::optional<std::vector<std::uint8_t>> keptSpeech = m_cache.speech(*before);
        if (kept && keptSpeech) {
            m_peaks.append(kept->data(), kept->size());
            m_speech.append(keptSpeech->data(), keptSpeech->size());
            const std::lock_guard lock(m_mutex);
            m_status.peaksFromCache = true;
            m_status.peaksDone = 1;
            m_status.peaks = TaskState::Done;
            return;
        }
    }
    try {
        MediaFile file(m_fileName, m_cancel);
        m_peaks.reserve(static_cast<std::size_t>(std::ceil(file.duration() + 1) *
                                                 AudioPeaks::kColumnsPerSecond));
        m_speech.reserve(
            static_cast<std::size_t>(std::ceil(file.duration() + 1) * kSpeechFramesPerSecond));
        PeakBuilder builder(m_peaks);
        SpeechDetector speech(m_speech);
        AudioDecoder().decode(
            file, m_cancel,
            [&](const AudioBlock& block) {
                builder.add(block);
                speech.add(block);
            },
            [&](double done) { setDone(&Status::peaksDone, done); });
        builder.finish();
        speech.finish();
    } catch (const std::exception&) {
        setState(&Status::peaks, TaskState::Failed);
        return;
    }
    if (cancelled())
        return;
    // Kept only when the file stayed the same all through the decoding.
    if (before && identityOf(m_fileName) == before) {
        m_cache.keepPeaks(*before, m_peaks.columns());
        m_cache.keepSpeech(*before, m_speech.frames());
    }
    setState(&Status::peaks, TaskState::Done);
}

void AnalysisWorker::readSonogram() {
    setState(&Status::sonogram, TaskState::Running);
    try {
        MediaFile file(m_fileName, m_cancel);
        m_sonogram.reserve(
            static_cast<std::size_t>(std::ceil(file.duration() + 1) * Sonogram::kColumnsPerSecond));
        SonogramBuilder builder(m_sonogram);
        AudioDecoder(SonogramBuilder::kSampleRate)
            .decode(
                file, m_cancel, [&](const AudioBlock& block) { builder.add(block); },
                [&](double done) { setDone(&Status::sonogramDone, done); });
        builder.finish();
    } catch (const std::exception&) {
        setState(&Status::sonogram, TaskState::Failed);
        return;
    }
    setState(&Status::sonogram, TaskState::Done);
}

void AnalysisWorker::readSceneCuts() {
    setState(&Status::sceneCuts, TaskState::Running);
    const std::optional<FileIdentity> before = identityOf(m_fileName);
    std::optional<std::vector<double>> cuts;
    if (before)
        cuts = m_cache.sceneCuts(*before);
    if (!cuts) {
        try {
            MediaFile file(m_fileName, m_cancel);
            cuts = SceneCutDetector().detect(
                file, m_cancel, [&](double done) { setDone(&Status::sceneCutsDone, done); });
        } catch (const std::exception&) {
            setState(&Status::sceneCuts, TaskState::Failed);
            return;
        }
        if (cancelled())
            return;
        if (before && identityOf(m_fileName) == before)
            m_cache.keepSceneCuts(*before, *cuts);
    }
    const std::lock_guard lock(m_mutex);
    m_sceneCuts = std::move(*cuts);
    m_status.sceneCutsDone = 1;
    m_status.sceneCuts = TaskState::Done;
}
