#pragma once

#include "analysis/AudioPeaks.h"
#include "analysis/MediaFacts.h"
#include "analysis/Sonogram.h"
#include "analysis/SpeechActivity.h"

#include <string>
#include <vector>

enum class TaskState { NotAsked, Waiting, Running, Done, Failed };

// The analysis of one video as the window and the tools see it: first the facts of its container
// (instant), then what is asked for: the peaks of its sound, the sonogram, the scene cuts. Results
// fill in while a task runs, so they can be drawn as they come; progress and state are read from
// any thread. The work is done by AnalysisWorker in the media module (media/MediaModule.h), which
// holds FFmpeg and FFTW; nothing here needs them. Destroying it cancels the task under way.
class MediaAnalysis {
public:
    struct Status {
        TaskState facts = TaskState::NotAsked;
        TaskState peaks = TaskState::NotAsked;
        TaskState sonogram = TaskState::NotAsked;
        TaskState sceneCuts = TaskState::NotAsked;
        // How far each task has come, 0 to 1.
        double peaksDone = 0;
        double sonogramDone = 0;
        double sceneCutsDone = 0;
        bool peaksFromCache = false;
    };

    virtual ~MediaAnalysis() = default;

    // Each is done once; asking again while it waits, runs or is done changes nothing.
    virtual void requestPeaks() = 0;
    virtual void requestSonogram() = 0;
    virtual void requestSceneCuts() = 0;

    virtual const std::string& fileName() const = 0;
    virtual Status status() const = 0;
    // Whether a task runs or waits.
    virtual bool busy() const = 0;
    // Blocks until no task runs or waits; for tools and tests.
    virtual void waitUntilIdle() const = 0;
    // Empty until the facts are in.
    virtual MediaFacts facts() const = 0;
    virtual std::vector<double> sceneCuts() const = 0;
    virtual const AudioPeaks& peaks() const = 0;
    virtual const Sonogram& sonogram() const = 0;
    // Where its sound has speech: found with the peaks, in the same decoding, and kept with them.
    virtual const SpeechActivity& speech() const = 0;
};
