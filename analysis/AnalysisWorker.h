#pragma once

#include "analysis/MediaAnalysis.h"

#include <memory>
#include <string>
#include <vector>

// The analysis of one video on a worker thread of its own, one task at a time, through FFmpeg and
// FFTW; the peaks and scene cuts come from the cache when they are there. Destroying it cancels
// the task under way and returns at once: the thread, which owns what it works on together with
// this object, ends on its own within one packet's decoding, so nobody ever waits for it.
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

    const std::string& fileName() const override;
    Status status() const override;
    bool busy() const override;
    void waitUntilIdle() const override;
    MediaFacts facts() const override;
    std::vector<double> sceneCuts() const override;
    const AudioPeaks& peaks() const override;
    const Sonogram& sonogram() const override;
    const SpeechActivity& speech() const override;

private:
    struct Work;
    std::shared_ptr<Work> m_work;
};
