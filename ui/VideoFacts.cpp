#include "ui/VideoFacts.h"

#include <QFile>

#include <algorithm>
#include <utility>

VideoFacts::VideoFacts(QObject* parent) : QObject(parent) {
    m_poll.setInterval(40);
    connect(&m_poll, &QTimer::timeout, this, &VideoFacts::takeResults);
}

VideoFacts::~VideoFacts() = default;

void VideoFacts::setVideo(const QString& fileName) {
    m_poll.stop();
    // Cancels the analysis under way and waits for its thread, which never waits for this one.
    m_analysis.reset();
    m_factsTaken = false;
    m_cutsTaken = false;
    m_duration = 0;
    m_hasAudio = false;
    m_keyframes.clear();
    m_sceneCuts.clear();
    const bool rateWasKnown = m_frameRate != 0;
    m_frameRate = 0;
    if (!fileName.isEmpty()) {
        m_analysis = std::make_unique<MediaAnalysis>(QFile::encodeName(fileName).toStdString(),
                                                     m_cacheFolder);
        m_poll.start();
    }
    if (rateWasKnown)
        emit frameRateChanged(0);
    emit videoChanged();
}

void VideoFacts::requestPeaks() {
    request(&MediaAnalysis::requestPeaks);
}

void VideoFacts::requestSonogram() {
    request(&MediaAnalysis::requestSonogram);
}

void VideoFacts::requestSceneCuts() {
    request(&MediaAnalysis::requestSceneCuts);
}

void VideoFacts::request(void (MediaAnalysis::*task)()) {
    if (!m_analysis)
        return;
    (m_analysis.get()->*task)();
    m_poll.start();
}

std::vector<double> VideoFacts::shotChanges() const {
    std::vector<double> changes = m_keyframes;
    changes.insert(changes.end(), m_sceneCuts.begin(), m_sceneCuts.end());
    std::sort(changes.begin(), changes.end());
    changes.erase(std::unique(changes.begin(), changes.end()), changes.end());
    return changes;
}

void VideoFacts::takeResults() {
    if (!m_analysis) {
        m_poll.stop();
        return;
    }
    // Asked first: whatever a task found before it ended is read below.
    const bool busy = m_analysis->busy();
    const MediaAnalysis::Status status = m_analysis->status();
    bool factsArrived = false;
    if (!m_factsTaken && status.facts == TaskState::Done) {
        MediaFacts facts = m_analysis->facts();
        m_keyframes = std::move(facts.keyframes);
        m_hasAudio = facts.hasAudio;
        m_duration = facts.duration;
        m_frameRate = facts.frameRate;
        m_factsTaken = true;
        factsArrived = true;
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
