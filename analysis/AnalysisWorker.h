#pragma once

#include "analysis/AnalysisCache.h"
#include "analysis/AudioPeaks.h"
#include "analysis/MediaAnalysis.h"
#include "analysis/Sonogram.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The analysis of one video on a worker thread of its own, one task at a time, through FFmpeg and
// FFTW; the peaks and scene cuts come from the cache when they are there. Destroying it cancels
// the task under way, within one packet's decoding, and waits for the thread.
class AnalysisWorker final : public MediaAnalysis {
public:
    // An empty cache folder keeps nothing between runs.
    AnalysisWorker(std::string fileName, std::string cacheFolder);
    ~AnalysisWorker() override;
    AnalysisWorker(const AnalysisWorker&) = delete;
    AnalysisWorker& operator=(const AnalysisWorker&) = delete;

    void requestPeaks() override;
    void requestSonogram() override;
    void requestSceneCuts() override;

    const std::string& fileName() const override { return m_fileName; }
    Status status() const override;
    bool busy() const override;
    void waitUntilIdle() const override;
    MediaFacts facts() const override;
    std::vector<double> sceneCuts() const override;
    const AudioPeaks& peaks() const override { return m_peaks; }
    const Sonogram& sonogram() const override { return m_sonogram; }
    const SpeechActivity& speech() const override { return m_speech; }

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
    SpeechActivity m_speech;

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
