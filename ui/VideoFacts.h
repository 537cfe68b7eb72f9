#pragma once

#include "analysis/MediaAnalysis.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

// What is known of the video the player plays: its frames a second, its keyframes and scene cuts
// (together its shot changes), whether it has sound, and the analysis that finds them and reads
// its sound. The timeline, the timing check and the snapping commands listen to it; none of them
// asks a window. Results arrive on the GUI thread, looked for while the analysis is busy.
class VideoFacts : public QObject {
    Q_OBJECT
public:
    explicit VideoFacts(QObject* parent = nullptr);
    ~VideoFacts() override;

    // Results are kept between runs in `folder`, for the videos told of from now on; none when
    // it is empty.
    void keepResultsIn(const std::string& folder) { m_cacheFolder = folder; }
    // The video the player plays now; an empty name for none. Everything known of the one before
    // is forgotten, and its analysis cancelled.
    void setVideo(const QString& fileName);

    // Each is read once per video; nothing while there is none.
    void requestPeaks();
    void requestSonogram();
    void requestSceneCuts();

    // The analysis under way or done, for drawing what it found; none without a video.
    const MediaAnalysis* analysis() const { return m_analysis.get(); }
    // Whether it still looks for what the analysis finds; once it stops, it has taken all there
    // is until something more is asked for.
    bool lookingForResults() const { return m_poll.isActive(); }
    // Whether the container's facts have been read.
    bool factsKnown() const { return m_factsTaken; }
    // Frames a second; 0 while unknown.
    double frameRate() const { return m_frameRate; }
    // Seconds the video lasts, as far as known.
    double duration() const { return m_duration; }
    bool hasAudio() const { return m_hasAudio; }
    const std::vector<double>& keyframes() const { return m_keyframes; }
    const std::vector<double>& sceneCuts() const { return m_sceneCuts; }
    // Keyframes and scene cuts found so far, ascending, each once.
    std::vector<double> shotChanges() const;

signals:
    // Another video, or none: nothing is known of it yet.
    void videoChanged();
    // The frames a second are known, or unknown again (0) for another video.
    void frameRateChanged(double framesPerSecond);
    // The container's facts or the scene cuts have arrived.
    void factsChanged();
    // The analysis has gone on: further progress, more of the sound read, a task ended.
    void progressed();

private:
    void request(void (MediaAnalysis::*task)());
    // Takes what the analysis has found since the last look.
    void takeResults();

    std::string m_cacheFolder;
    std::unique_ptr<MediaAnalysis> m_analysis;
    QTimer m_poll;
    bool m_factsTaken = false;
    bool m_cutsTaken = false;
    double m_frameRate = 0;
    double m_duration = 0;
    bool m_hasAudio = false;
    std::vector<double> m_keyframes;
    std::vector<double> m_sceneCuts;
};
