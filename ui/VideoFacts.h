#pragma once

#include "analysis/MediaAnalysis.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <future>
#include <memory>
#include <string>
#include <vector>

class MediaModuleLoader;

// What is known of the video the player plays: its frames a second, its keyframes and scene cuts
// (together its shot changes), whether it has sound, and the analysis that finds them and reads
// its sound. The timeline, the timing check and the snapping commands listen to it; none of them
// asks a window. Results arrive on the GUI thread, looked for while the analysis is busy.
//
// The analysis runs in the media module. It is loaded on a worker thread when the first video is
// told of, since the frames a second and the shot changes serve the main window's commands as
// well as the timeline; by then the player has brought in most of the libraries it needs, and
// neither the first paint nor a run without videos pays for it.
class VideoFacts : public QObject {
    Q_OBJECT
public:
    explicit VideoFacts(MediaModuleLoader& media, QObject* parent = nullptr);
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

    // The analysis under way or done, for drawing what it found; none without a video, and none
    // until the media module is in.
    const MediaAnalysis* analysis() const { return m_analysis.get(); }
    // Whether it still looks for what the analysis finds; once it stops, it has taken all there
    // is until something more is asked for.
    bool lookingForResults() const { return m_poll.isActive(); }
    // Why the video has no analysis: the text of the media module's error; empty without a video
    // and while the module may yet come.
    std::string_view analysisUnavailable() const;
    // Raises that error, for the commands that need what the analysis finds.
    void checkAnalysable() const;
    // The video the player plays; empty for none.
    const QString& fileName() const { return m_videoName; }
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
    // How far the reading of its sound has come (requestPeaks), which finds its speech too;
    // NotAsked without an analysis.
    TaskState soundState() const;
    // Where its sound has speech (core/SpeechFrames.h), once the sound has been read; empty
    // before.
    std::vector<std::uint8_t> speech() const;

signals:
    // Another video, or none: nothing is known of it yet.
    void videoChanged();
    // The frames a second are known, or unknown again (0) for another video.
    void frameRateChanged(double framesPerSecond);
    // The container's facts or the scene cuts have arrived.
    void factsChanged();
    // The analysis has gone on: further progress, more of the sound read, a task ended.
    void progressed();
    // The analysis has begun, or gone with its video, or cannot be made (analysisUnavailable).
    void analysisChanged();

private:
    // What has been asked for the video, handed to its analysis once it is made.
    struct Wanted {
        bool peaks = false;
        bool sonogram = false;
        bool sceneCuts = false;
    };

    void request(bool Wanted::*wanted, void (MediaAnalysis::*task)());
    // Makes the video's analysis, once the module is in.
    void startAnalysis();
    void moduleLoaded();
    // Takes what the analysis has found since the last look.
    void takeResults();

    MediaModuleLoader& m_media;
    std::future<void> m_loading;
    bool m_moduleLoaded = false;
    std::string m_moduleError;
    std::string m_cacheFolder;
    std::string m_fileName;
    QString m_videoName;
    Wanted m_wanted;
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
