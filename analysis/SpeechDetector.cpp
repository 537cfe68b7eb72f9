#include "analysis/SpeechDetector.h"

#include "analysis/AudioDecoder.h"
#include "core/SpeechFrames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Measured on speech, music, tones and noise (tests/analysis/SpeechTest.cpp and
// bench/SpeechDetectorsBench.cpp): the band must stand this far above the floor, which is the
// quietest level of the last three seconds, never below kQuietest.
constexpr float kAboveFloor = 3.1622777f; // 5 dB
constexpr float kQuietest = 1e-7f;        // -70 dB
constexpr std::int64_t kFloorFrames = 300;
// The median of the spectrum's change and of its strongest bin's share over 210 ms.
constexpr std::int64_t kReach = 10;
constexpr float kLeastChange = 0.08f;
constexpr float kMostPeakShare = 0.4f;
// Gaps of up to 300 ms within speech are bridged; stretches shorter than 100 ms are dropped.
constexpr std::int64_t kLongestGap = 30;
constexpr std::int64_t kShortestRun = 10;
// A jump of the stream's time stamps ahead by more than this is a gap, not their jitter.
constexpr double kGapSeconds = 0.2;
// Of a longer gap, this much is heard as silence and the rest skipped.
constexpr std::int64_t kFilledGapSeconds = 1;
constexpr std::size_t kBatch = 1024;
constexpr double kAnalysisRate = 8000;

// Adds each group of `Factor` samples of both channels into one output: stereo at 48 and 16 kHz,
// the most common sound of films and recordings, gets loops the compiler unrolls.
template <int Factor>
void sumStereoGroups(const float* __restrict left, const float* __restrict right, int groups,
                     float* __restrict out) {
    for (int j = 0; j < groups; ++j) {
        float sum = 0;
        for (int k = 0; k < Factor; ++k)
            sum += left[j * Factor + k] + right[j * Factor + k];
        out[j] = sum;
    }
}

void sumGroups(const float* samples, int groups, int factor, float* out) {
    for (int j = 0; j < groups; ++j) {
        float sum = 0;
        for (int k = 0; k < factor; ++k)
            sum += samples[j * factor + k];
        out[j] += sum;
    }
}

} // namespace

SpeechDetector::SpeechDetector(SpeechActivity& activity) : m_activity(activity) {}

SpeechDetector::~SpeechDetector() = default;

void SpeechDetector::startAt(int sampleRate, std::int64_t frame) {
    m_features = std::make_unique<SpeechFeatures>(sampleRate, 1);
    m_origin = frame;
    m_samples = 0;
}

void SpeechDetector::add(const AudioBlock& block) {
    if (block.channels < 1 || block.samples <= 0 || block.sampleRate <= 0)
        return;
    // Every few samples summed into one, all channels together: about 8 kHz holds the band of
    // speech, and the detector then reads each decoded sample once.
    const int factor = std::max(1, static_cast<int>(std::lround(block.sampleRate / kAnalysisRate)));
    const int rate = block.sampleRate / factor;
    const std::int64_t frames = m_firstHeld + static_cast<std::int64_t>(m_held.size());
    if (!m_features || m_factor != factor || m_features->sampleRate() != rate) {
        startAt(rate, frames);
        m_factor = factor;
        m_sum = 0;
        m_inSum = 0;
    }
    // Silence up to the first sample and through a gap of the stream, as the waveform counts
    // it, so that each frame stays at its time.
    const double counted =
        double(m_origin) / kSpeechFramesPerSecond + double(m_samples) / double(rate);
    if (block.startSeconds >= 0 &&
        block.startSeconds - counted > (m_samples == 0 ? 0.005 : kGapSeconds)) {
        const auto missing =
            static_cast<std::int64_t>(std::llround((block.startSeconds - counted) * rate));
        // A second of silence lets the frames before the gap be decided as they would be; the
        // rest of a longer gap is silence that is skipped, not computed, however far it goes.
        const std::int64_t filled = std::min<std::int64_t>(missing, kFilledGapSeconds * rate);
        m_mono.assign(static_cast<std::size_t>(std::min<std::int64_t>(filled, rate)), 0);
        for (std::int64_t left = filled; left > 0;) {
            const auto count = static_cast<int>(std::min<std::int64_t>(left, rate));
            m_features->add(m_mono.data(), count, [this](const FrameFeatures& f) { take(f); });
            m_samples += count;
            left -= count;
        }
        if (missing > filled)
            skipTo(static_cast<std::int64_t>(block.startSeconds * kSpeechFramesPerSecond), rate);
    }
    m_mono.clear();
    // Films put their dialogue in the front centre, the third channel of 5.0, 5.1, 7.1 and
    // the other layouts of five or more (as FFmpeg orders them): that channel alone, with less of
    // the music. Fewer channels are mixed, since the third of three or four may be anything.
    const float* const* planes = block.planes;
    int channels = block.channels;
    if (channels >= 5) {
        planes += 2;
        channels = 1;
    }
    const float scale = 1.0f / static_cast<float>(factor * channels);
    int i = 0;
    const auto addSample = [&](int at) {
        for (int c = 0; c < channels; ++c)
            m_sum += planes[c][at];
        if (++m_inSum == factor) {
            m_mono.push_back(m_sum * scale);
            m_sum = 0;
            m_inSum = 0;
        }
    };
    while (m_inSum != 0 && i < block.samples)
        addSample(i++);
    const int whole = (block.samples - i) / factor;
    const std::size_t done = m_mono.size();
    m_mono.resize(done + static_cast<std::size_t>(whole), 0.0f);
    float* out = m_mono.data() + done;
    if (channels == 2 && factor == 6)
        sumStereoGroups<6>(planes[0] + i, planes[1] + i, whole, out);
    else if (channels == 2 && factor == 2)
        sumStereoGroups<2>(planes[0] + i, planes[1] + i, whole, out);
    else {
        for (int c = 0; c < channels; ++c)
            sumGroups(planes[c] + i, whole, factor, out);
    }
    for (int j = 0; j < whole; ++j)
        out[j] *= scale;
    i += whole * factor;
    while (i < block.samples)
        addSample(i++);
    m_features->add(m_mono.data(), static_cast<int>(m_mono.size()),
                    [this](const FrameFeatures& f) { take(f); });
    m_samples += static_cast<std::int64_t>(m_mono.size());
    decide(false);
}

void SpeechDetector::skipTo(std::int64_t frame, int sampleRate) {
    decideAll();
    frame = std::max(frame, m_decided);
    m_activity.skip(static_cast<std::size_t>(frame - m_decided));
    // Everything starts afresh after the silence, as at the start of the sound.
    m_held.clear();
    m_firstHeld = m_decided = frame;
    m_quietest.clear();
    m_counted = {frame, frame};
    m_levels = {frame, frame};
    m_changing = m_untonal = 0;
    m_levelSum = 0;
    m_sum = 0;
    m_inSum = 0;
    startAt(sampleRate, frame);
}

void SpeechDetector::take(const FrameFeatures& features) {
    m_held.push_back(features);
}

void SpeechDetector::decide(bool atEnd) {
    const std::int64_t held = m_firstHeld + static_cast<std::int64_t>(m_held.size());
    const std::int64_t until = atEnd ? held : held - kReach;
    const auto at = [&](std::int64_t frame) -> const FrameFeatures& {
        return m_held[static_cast<std::size_t>(frame - m_firstHeld)];
    };
    for (; m_decided < until; ++m_decided) {
        // The medians against their limits, by counting: the median is above a limit when at
        // least half of the values are. Counts and sums follow the windows as they move on.
        const std::int64_t from = std::max<std::int64_t>(0, m_decided - kReach);
        const std::int64_t to = std::min(held, m_decided + kReach + 1);
        for (; m_counted.to < to; ++m_counted.to) {
            m_changing += at(m_counted.to).change > kLeastChange;
            m_untonal += at(m_counted.to).peakShare < kMostPeakShare;
        }
        for (; m_counted.from < from; ++m_counted.from) {
            m_changing -= at(m_counted.from).change > kLeastChange;
            m_untonal -= at(m_counted.from).peakShare < kMostPeakShare;
        }
        const std::int64_t count = to - from;
        // The level of 50 ms around the frame, for the floor and against it.
        const std::int64_t levelFrom = std::max<std::int64_t>(0, m_decided - 2);
        const std::int64_t levelTo = std::min(held, m_decided + 3);
        for (; m_levels.to < levelTo; ++m_levels.to)
            m_levelSum += at(m_levels.to).speechBand;
        for (; m_levels.from < levelFrom; ++m_levels.from)
            m_levelSum -= at(m_levels.from).speechBand;
        const float level =
            std::max(0.0f, static_cast<float>(m_levelSum / double(levelTo - levelFrom)));
        while (!m_quietest.empty() && m_quietest.back().second >= level)
            m_quietest.pop_back();
        m_quietest.emplace_back(m_decided, level);
        while (m_quietest.front().first <= m_decided - kFloorFrames)
            m_quietest.pop_front();
        const float floor = std::max(kQuietest, m_quietest.front().second);
        const bool speech = level > floor * kAboveFloor && m_changing >= count - count / 2 &&
                            m_untonal >= count / 2 + 1;
        bridge(speech);
        // Only the frames that later decisions still read are kept.
        while (m_firstHeld < std::min(m_counted.from, m_levels.from) && !m_held.empty()) {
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
    decideAll();
}

void SpeechDetector::decideAll() {
    decide(true);
    if (m_gap > 0)
        keepLong(false, m_gap);
    keepLong(false, 0);
    m_gap = 0;
    m_afterSpeech = false;
    flush();
}

void SpeechDetector::flush() {
    m_activity.append(m_pending.data(), m_pending.size());
    m_pending.clear();
}
