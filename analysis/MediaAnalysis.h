#pragma once

#include "analysis/AnalysisCache.h"
#include "analysis/AudioPeaks.h"
#include "analysis/MediaFile.h"
#include "analysis/Sonogram.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class TaskState { NotAsked, Waiting, Running, Done, Failed };

// The analysis of one video on a worker thread of its own, one task at a time: first the facts
// of its container (instant), then what is asked for: the peaks of its sound (from the cache when
// they are there), the sonogram, the scene cuts. Results fill in while a task runs, so they
// can be drawn as they come; progress and state are read from any thread. Destroying it cancels
// the task under way, within one packet's decoding, and waits for the thread.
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

    // An empty cache folder keeps nothing between runs.
    MediaAnalysis(std::string fileName, std::string cacheFolder);
    ~MediaAnalysis();
    MediaAnalysis(const MediaAnalysis&) = delete;
    MediaAnalysis& operator=(const MediaAnalysis&) = delete;

    // Each is done once; asking again while it waits, runs or is done changes nothing.
    void requestPeaks();
    void requestSonogram();
    void requestSceneCuts();

    const std::string& fileName() const { return m_fileName; }
    Status status() const;
    // Whether a task runs or waits.
    bool busy() const;
    // Blocks until no task runs or waits; for tools and tests.
    void waitUntilIdle() const;
    // Empty until the facts are in.
    MediaFacts facts() const;
    std::vector<double> sceneCuts() const;
    const AudioPeaks& peaks() const { return m_peaks; }
    const Sonogram& sonogram() const { return m_sonogram; }

private:
    enum class Task { Peaks, Sonogram, SceneCuts };

    void request(Task task, TaskState Status::*state);
    void run();
    void readFacts();
    void readPeaks();
    void readSonogram();
    void readSceneCuts();
    void setState(TaskState Status::*state, TaskState value);
    void setDone(double Status::*done, double value);
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

    const std::string m_fileName;
    const AnalysisCache m_cache;
    std::atomic<bool> m_cancel{false};
    AudioPeaks m_peaks;
    Sonogram m_sonogram;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    bool m_running = true;
    Status m_status;
    MediaFacts m_facts;
    std::vector<double> m_sceneCuts;

    // Started last, once everything it uses is there.
    std::thread m_thread;
};
