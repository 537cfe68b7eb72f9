/*
 * Decodes a file's sound into blocks of float planes and hands each to a sink. MediaFile calls
 * `deliver` with the frames; planar float frames pass through untouched unless one mono channel is
 * wanted, and the others go through a Resampler that lasts for the whole decoding. The plane
 * pointers and the converted samples sit in buffers used again for the next frame, so a sink must
 * copy what it wants to keep.
 */
#include "analysis/AudioDecoder.h"

#include "analysis/MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Turns samples into float planes, made anew whenever the stream's layout, format or rate
// changes.
class Resampler {
public:
    Resampler() = default;
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;
    ~Resampler() {
        swr_free(&m_context);
        av_channel_layout_uninit(&m_layout);
    }

    // Null when the frame's samples cannot be converted.
    SwrContext* fitting(const AVFrame& frame, int channels, int rate) {
        // Only the input side is compared: the channels and rate asked for are either fixed for
        // the whole decoding or follow from the frame itself.
        if (m_context && av_channel_layout_compare(&m_layout, &frame.ch_layout) == 0 &&
            m_format == frame.format && m_rate == frame.sample_rate)
            return m_context;
        swr_free(&m_context);
        av_channel_layout_uninit(&m_layout);
        AVChannelLayout out{};
        // With an unchanged channel count the frame's own layout is kept, so nothing is mixed; six
        // channels to one take the default mono layout instead.
        if (channels == frame.ch_layout.nb_channels)
            av_channel_layout_copy(&out, &frame.ch_layout);
        else
            av_channel_layout_default(&out, channels);
        const int made = swr_alloc_set_opts2(&m_context, &out, AV_SAMPLE_FMT_FLTP, rate,
                                             const_cast<AVChannelLayout*>(&frame.ch_layout),
                                             static_cast<AVSampleFormat>(frame.format),
                                             frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(m_context) < 0) {
            // Leaves the context null, so the next frame tries again instead of using a half-made
            // one.
            swr_free(&m_context);
            return nullptr;
        }
        // A copy of its own, as the frame's layout may be freed or changed once the frame is used
        // again.
        av_channel_layout_copy(&m_layout, &frame.ch_layout);
        m_format = frame.format;
        m_rate = frame.sample_rate;
        return m_context;
    }

private:
    SwrContext* m_context = nullptr;
    AVChannelLayout m_layout{};
    int m_format = -1;
    int m_rate = 0;
};

} // namespace

void AudioDecoder::decode(MediaFile& file, const std::atomic<bool>& cancel,
                          const std::function<void(const AudioBlock&)>& sink,
                          const std::function<void(double)>& progress) const {
    const int audio = file.bestStream(AVMEDIA_TYPE_AUDIO);
    if (audio < 0)
        throw MediaError("no audio");

    Resampler resampler;
    std::vector<float> converted;
    std::vector<const float*> planes;
    const double duration = file.duration();
    bool decodedAny = false;

    const auto deliver = [&](AVFrame& f) {
        const int channels = f.ch_layout.nb_channels;
        if (channels <= 0 || f.nb_samples <= 0 || f.sample_rate <= 0)
            return;
        // A frame without a time stamp starts at -1, which also keeps it out of the progress
        // below.
        AudioBlock block;
        // Past any real stream's end a time stamp is taken as that end, so no count overflows.
        block.startSeconds = f.best_effort_timestamp == AV_NOPTS_VALUE
                                 ? -1
                                 : std::min(file.secondsOf(audio, f.best_effort_timestamp),
                                            AudioBlock::kLatestStartSeconds);
        block.sampleRate = m_monoRate > 0 ? m_monoRate : f.sample_rate;
        block.channels = m_monoRate > 0 ? 1 : channels;
        // No copy here: the planes point into the frame. They come from `extended_data` because
        // `data` has room for only eight channels.
        if (m_monoRate <= 0 && f.format == AV_SAMPLE_FMT_FLTP) {
            planes.assign(reinterpret_cast<const float* const*>(f.extended_data),
                          reinterpret_cast<const float* const*>(f.extended_data) + channels);
            block.samples = f.nb_samples;
        } else {
            SwrContext* swr = resampler.fitting(f, block.channels, block.sampleRate);
            if (!swr)
                return;
            // An upper bound per channel that counts samples still held back in the resampler.
            const int room = swr_get_out_samples(swr, f.nb_samples);
            if (room <= 0)
                return;
            // Sized before any pointer into it is taken, as growing may move it. With two channels
            // and room for 1024, the second plane starts at sample 1024.
            converted.resize(static_cast<std::size_t>(room) * block.channels);
            std::vector<std::uint8_t*> out;
            planes.clear();
            for (int c = 0; c < block.channels; ++c) {
                float* plane = converted.data() + static_cast<std::size_t>(c) * room;
                out.push_back(reinterpret_cast<std::uint8_t*>(plane));
                planes.push_back(plane);
            }
            // May be fewer than `room`; the planes stay `room` apart all the same.
            block.samples =
                swr_convert(swr, out.data(), room,
                            const_cast<const std::uint8_t**>(f.extended_data), f.nb_samples);
            if (block.samples <= 0)
                return;
        }
        block.planes = planes.data();
        decodedAny = true;
        sink(block);
        if (duration > 0 && block.startSeconds >= 0)
            progress(std::min(1.0, block.startSeconds / duration));
    };
    // An early stop is no error: it returns without the final progress, even if no block was
    // delivered.
    if (!file.decode(audio, cancel, nullptr, deliver))
        return;
    if (!decodedAny)
        throw MediaError("no audio decoded");
    // Progress follows the starts of blocks, which fall short of the end, and is not reported at
    // all when the length is unknown.
    progress(1.0);
}
