/*
 * Runs the analysis of the current video and turns its results into plain values and signals on
 * the object's own thread. setVideo clears the old state and calls startAnalysis, which first has
 * the media module loaded in the background if need be. One timer serves both waits: takeResults
 * checks for the end of the load, then collects what the analysis has finished. Requests made
 * before the analysis exists are remembered and handed over when it is made.
 */
#include "ui/VideoFacts.h"

#include "core/Errors.h"
#include "media/MediaModuleLoader.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <utility>

VideoFacts::VideoFacts(MediaModuleLoader& media, QObject* parent)
    : QObject(parent), m_media(media) {
    // Looks 25 times a second while the timer runs.
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &VideoFacts::takeResults);
}

VideoFacts::~VideoFacts() {
    // A load cannot be cut short; its call back to this object is dropped with the object.
    if (m_loading.valid())
        m_loading.wait();
}

void VideoFacts::setVideo(const QString& fileName) {
    m_poll.stop();
    // Cancels the analysis under way and waits for its thread, which never waits for this one.
    // Its listeners let go of it before anything else happens.
    m_analysis.reset();
    m_fileName = QFile::encodeName(fileName).toStdString();
    m_videoName = fileName;
    emit analysisChanged();
    m_wanted = {};
    m_factsTaken = false;
    m_cutsTaken = false;
    m_duration = 0;
    m_hasAudio = false;
    m_keyframes.clear();
    m_sceneCuts.clear();
    // Listeners hear of 0 only if a rate had been known, and only after the other facts are
    // cleared.
    const bool rateWasKnown = m_frameRate != 0;
    m_frameRate = 0;
    if (rateWasKnown)
        emit frameRateChanged(0);
    // Sent before the analysis is made, so requests that listeners make in answer are noted in
    // m_wanted and passed on by startAnalysis.
    emit videoChanged();
    startAnalysis();
}

// The view points into m_moduleError, so it must not be kept past the next attempt to make an
// analysis.
std::string_view VideoFacts::analysisUnavailable() const {
    return m_fileName.empty() ? std::string_view() : m_moduleError;
}

void VideoFacts::checkAnalysable() const {
    if (const std::string_view error = analysisUnavailable(); !error.empty())
        throw ModuleError(std::string(error));
}

void VideoFacts::startAnalysis() {
    if (m_fileName.empty() || m_analysis)
        return;
    if (!m_moduleLoaded) {
        // A load already under way is reused when the video changes before it ends; only the timer
        // has to be started again.
        if (!m_loading.valid()) {
            m_loading = std::async(std::launch::async, [this] {
                try {
                    m_media.module();
                } catch (const std::exception&) {
                    // The loader raises it again below.
                }
            });
        }
        // Looked for on the GUI thread, so that nothing of this object is touched from the
        // loading thread.
        m_poll.start();
        return;
    }
    try {
        m_analysis = m_media.module().analyse(m_fileName, m_cacheFolder);
    } catch (const std::exception& error) {
        m_moduleError = errorText(error);
        emit analysisChanged();
        return;
    }
    m_moduleError.clear();
    if (m_wanted.peaks)
        m_analysis->requestPeaks();
    if (m_wanted.sonogram)
        m_analysis->requestSonogram();
    if (m_wanted.sceneCuts)
        m_analysis->requestSceneCuts();
    m_poll.start();
    emit analysisChanged();
}

void VideoFacts::moduleLoaded() {
    // Taking the result leaves the future invalid, so takeResults does not come here twice. The
    // flag means the attempt has ended, not that it succeeded: a failure shows up in
    // startAnalysis.
    m_loading.get();
    m_moduleLoaded = true;
    startAnalysis();
}

void VideoFacts::requestPeaks() {
    request(&Wanted::peaks, &MediaAnalysis::requestPeaks);
}

void VideoFacts::requestSonogram() {
    request(&Wanted::sonogram, &MediaAnalysis::requestSonogram);
}

void VideoFacts::requestSceneCuts() {
    request(&Wanted::sceneCuts, &MediaAnalysis::requestSceneCuts);
}

// Pairs a flag in Wanted with the matching call on the analysis. The flag is set in either case;
// the call is made at once only if the analysis exists.
void VideoFacts::request(bool Wanted::*wanted, void (MediaAnalysis::*task)()) {
    if (m_fileName.empty())
        return;
    m_wanted.*wanted = true;
    if (!m_analysis)
        return;
    (m_analysis.get()->*task)();
    // The timer may have stopped when the earlier tasks ended, so new work has to start it again.
    m_poll.start();
}

std::vector<double> VideoFacts::shotChanges() const {
    std::vector<double> changes = m_keyframes;
    changes.insert(changes.end(), m_sceneCuts.begin(), m_sceneCuts.end());
    // unique drops only neighbouring equals, hence the sort. Keyframes 0 and 2 with cuts 2 and 5
    // give 0, 2, 5; times that differ even slightly both stay.
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    return changes;
}

TaskState VideoFacts::soundState() const {
    return m_analysis ? m_analysis->status().peaks : TaskState::NotAsked;
}

std::vector<std::uint8_t> VideoFacts::speech() const {
    if (soundState() != TaskState::Done)
        return {};
    return m_analysis->speech().frames();
}

void VideoFacts::takeResults() {
    if (!m_moduleLoaded && m_loading.valid()) {
        // A wait of zero seconds only asks whether the load has ended, so the thread is not held
        // up.
        if (m_loading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        moduleLoaded();
    }
    if (!m_analysis) {
        m_poll.stop();
        return;
    }
    // Asked first: whatever a task found before it ended is read below.
    const bool busy = m_analysis->busy();
    const MediaAnalysis::Status status = m_analysis->status();
    bool factsArrived = false;
    // The flags let each result be copied once per video, though its state stays Done on later
    // looks.
    if (!m_factsTaken && status.facts == TaskState::Done) {
        MediaFacts facts = m_analysis->facts();
        m_keyframes = std::move(facts.keyframes);
        m_hasAudio = facts.hasAudio;
        m_duration = facts.duration;
        m_frameRate = facts.frameRate;
        m_factsTaken = true;
        factsArrived = true;
        // Sent once all the facts are stored, so a listener can already read the duration and
        // keyframes.
        emit frameRateChanged(m_frameRate);
    }
    if (!m_cutsTaken && status.sceneCuts == TaskState::Done) {
        m_sceneCuts = m_analysis->sceneCuts();
        m_cutsTaken = true;
        factsArrived = true;
    }
    if (factsArrived)
        emit factsChanged();
    emit progressed();
    if (!busy)
        m_poll.stop();
}
