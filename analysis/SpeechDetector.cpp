#include "analysis/SpeechDetector.h"

#include "analysis/AudioDecoder.h"
#include "core/SpeechFrames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Measured on speech, music, tones and noise (tests/analysis/SpeechDetectorTest.cpp and the
// benchmark): the band must stand this far above the floor, which is the quietest level of the
// last three seconds, never below kQuietest.
constexpr float kAboveFloor = 5;
constexpr float kQuietest = -70;
constexpr std::int64_t kFloorFrames = 300;
// The median of the spectrum's change and of its strongest bins' share over 210 ms.
constexpr std::int64_t kReach = 10;
constexpr float kLeastChange = 0.08f;
constexpr float kMostPeakShare = 0.8f;
// Gaps of up to 300 ms within speech are bridged; stretches shorter than 100 ms are dropped.
constexpr std::int64_t kLongestGap = 30;
constexpr std::int64_t kShortestRun = 10;
// A jump of the stream's time stamps ahead by more than this is a gap, not their jitter.
constexpr double kGapSeconds = 0.2;
constexpr std::size_t kBatch = 1024;

float decibels(float energy) {
    return 10 * std::log10(energy + 1e-12f);
}

template <std::size_t N>
float median(std::array<float, N>& values, std::size_t count) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(values.begin(), middle, values.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}

} // namespace

SpeechDetector::SpeechDetector(SpeechActivity& activity) : m_activity(activity) {}

SpeechDetector::~SpeechDetector() = default;

void SpeechDetector::startAt(int sampleRate, std::int64_t frame) {
    m_features = std::make_unique<SpeechFeatures>(sampleRate);
    m_origin = frame;
    m_samples = 0;
}

void SpeechDetector::add(const AudioBlock& block) {
    if (block.channels < 1 || block.samples <= 0 || block.sampleRate <= 0)
        return;
    const std::int64_t frames = m_firstHeld + static_cast<std::int64_t>(m_held.size());
    if (!m_features || m_features->sampleRate() != block.sampleRate)
        startAt(block.sampleRate, frames);
    // Silence up to the first sample and through a gap of the stream, as the waveform counts
    // it, so that each frame stays at its time.
    const double counted =
        double(m_origin) / kSpeechFramesPerSecond + double(m_samples) / double(block.sampleRate);
    if (block.startSeconds >= 0 &&
        block.startSeconds - counted > (m_samples == 0 ? 0.005 : kGapSeconds)) {
        const auto missing = static_cast<std::int64_t>(
            std::llround((block.startSeconds - counted) * block.sampleRate));
        m_mono.assign(static_cast<std::size_t>(std::min<std::int64_t>(missing, block.sampleRate)),
                      0);
        for (std::int64_t left = missing; left > 0;) {
            const auto count = static_cast<int>(std::min<std::int64_t>(left, block.sampleRate));
            m_features->add(m_mono.data(), count, [this](const FrameFeatures& f) { take(f); });
            m_samples += count;
            left -= count;
        }
    }
    m_mono.resize(static_cast<std::size_t>(block.samples));
    const float scale = 1.0f / static_cast<float>(block.channels);
    std::copy(block.planes[0], block.planes[0] + block.samples, m_mono.begin());
    for (int c = 1; c < block.channels; ++c) {
        const float* plane = block.planes[c];
        for (int i = 0; i < block.samples; ++i)
            m_mono[static_cast<std::size_t>(i)] += plane[i];
    }
    if (block.channels > 1) {
        for (float& x : m_mono)
            x *= scale;
    }
    m_features->add(m_mono.data(), block.samples, [this](const FrameFeatures& f) { take(f); });
    m_samples += block.samples;
    decide(false);
}

void SpeechDetector::take(const FrameFeatures& features) {
    m_held.push_back(features);
}

void SpeechDetector::decide(bool atEnd) {
    const std::int64_t held = m_firstHeld + static_cast<std::int64_t>(m_held.size());
    const std::int64_t until = atEnd ? held : held - kReach;
    std::array<float, 2 * kReach + 1> changes{};
    std::array<float, 2 * kReach + 1> peaks{};
    for (; m_decided < until; ++m_decided) {
        const auto at = [&](std::int64_t frame) -> const FrameFeatures& {
            return m_held[static_cast<std::size_t>(frame - m_firstHeld)];
        };
        const std::int64_t from = std::max(m_firstHeld, m_decided - kReach);
        const std::int64_t to = std::min(held, m_decided + kReach + 1);
        std::size_t count = 0;
        for (std::int64_t f = from; f < to; ++f, ++count) {
            changes[count] = at(f).change;
            peaks[count] = at(f).peakShare;
        }
        // The level of 50 ms around the frame, for the floor and against it.
        float level = 0;
        int levels = 0;
        for (std::int64_t f = std::max(m_firstHeld, m_decided - 2);
             f < std::min(held, m_decided + 3); ++f, ++levels)
            level += at(f).speechBand;
        const float loudness = decibels(level / float(levels));
        while (!m_quietest.empty() && m_quietest.back().second >= loudness)
            m_quietest.pop_back();
        m_quietest.emplace_back(m_decided, loudness);
        while (m_quietest.front().first <= m_decided - kFloorFrames)
            m_quietest.pop_front();
        const float floor = std::max(kQuietest, m_quietest.front().second);
        const bool speech = loudness - floor > kAboveFloor &&
                            median(changes, count) > kLeastChange &&
                            median(peaks, count) < kMostPeakShare;
        bridge(speech);
        // Only the frames that later decisions still read are kept.
        while (m_firstHeld < m_decided + 1 - kReach && !m_held.empty()) {
            m_held.pop_front();
            ++m_firstHeld;
        }
    }
    if (m_pending.size() >= kBatch)
        flush();
}

void SpeechDetector::bridge(bool speech) {
    if (speech) {
        if (m_gap > 0)
            keepLong(true, m_gap);
        m_gap = 0;
        keepLong(true, 1);
        m_afterSpeech = true;
    } else if (m_afterSpeech) {
        if (++m_gap > kLongestGap) {
            keepLong(false, m_gap);
            m_gap = 0;
            m_afterSpeech = false;
        }
    } else {
        keepLong(false, 1);
    }
}

void SpeechDetector::keepLong(bool speech, std::int64_t count) {
    if (speech) {
        if (m_longRun) {
            emit(true, count);
            return;
        }
        m_run += count;
        if (m_run >= kShortestRun) {
            emit(true, m_run);
            m_run = 0;
            m_longRun = true;
        }
        return;
    }
    if (m_run > 0)
        emit(false, m_run);
    m_run = 0;
    m_longRun = false;
    emit(false, count);
}

void SpeechDetector::emit(bool speech, std::int64_t count) {
    m_pending.insert(m_pending.end(), static_cast<std::size_t>(count), speech ? 1 : 0);
}

void SpeechDetector::finish() {
    // The last frames' windows reach past the end: silence fills them.
    if (m_features) {
        const std::vector<float> silence(static_cast<std::size_t>(m_features->sampleRate() / 50),
                                         0);
        m_features->add(silence.data(), static_cast<int>(silence.size()),
                        [this](const FrameFeatures& f) { take(f); });
    }
    decide(true);
    if (m_gap > 0)
        keepLong(false, m_gap);
    keepLong(false, 0);
    m_gap = 0;
    flush();
}

void SpeechDetector::flush() {
    m_activity.append(m_pending.data(), m_pending.size());
    m_pending.clear();
}
