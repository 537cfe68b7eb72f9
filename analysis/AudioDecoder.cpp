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

struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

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
        if (m_context && av_channel_layout_compare(&m_layout, &frame.ch_layout) == 0 &&
            m_format == frame.format && m_rate == frame.sample_rate)
            return m_context;
        swr_free(&m_context);
        av_channel_layout_uninit(&m_layout);
        AVChannelLayout out{};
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
            swr_free(&m_context);
            return nullptr;
        }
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
    AVFormatContext* format = file.context();
    const int audio = file.bestStream(AVMEDIA_TYPE_AUDIO);
    if (audio < 0)
        throw MediaError("no audio");
    // The demuxer then skips the picture's packets without reading them.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != audio)
            format->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* parameters = format->streams[audio]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        throw MediaError("no decoder");
    const std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!decoder || !packet || !frame)
        throw MediaError("out of memory");
    if (avcodec_parameters_to_context(decoder.get(), parameters) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        throw MediaError("cannot open the decoder");

    Resampler resampler;
    std::vector<float> converted;
    std::vector<const float*> planes;
    const double duration = file.duration();
    bool decodedAny = false;

    const auto deliver = [&](AVFrame* f) {
        const int channels = f->ch_layout.nb_channels;
        if (channels <= 0 || f->nb_samples <= 0 || f->sample_rate <= 0)
            return;
        AudioBlock block;
        block.startSeconds = f->best_effort_timestamp == AV_NOPTS_VALUE
                                 ? -1
                                 : file.secondsOf(audio, f->best_effort_timestamp);
        block.sampleRate = m_monoRate > 0 ? m_monoRate : f->sample_rate;
        block.channels = m_monoRate > 0 ? 1 : channels;
        if (m_monoRate <= 0 && f->format == AV_SAMPLE_FMT_FLTP) {
            planes.assign(reinterpret_cast<const float* const*>(f->extended_data),
                          reinterpret_cast<const float* const*>(f->extended_data) + channels);
            block.samples = f->nb_samples;
        } else {
            SwrContext* swr = resampler.fitting(*f, block.channels, block.sampleRate);
            if (!swr)
                return;
            const int room = swr_get_out_samples(swr, f->nb_samples);
            if (room <= 0)
                return;
            converted.resize(static_cast<std::size_t>(room) * block.channels);
            std::vector<std::uint8_t*> out;
            planes.clear();
            for (int c = 0; c < block.channels; ++c) {
                float* plane = converted.data() + static_cast<std::size_t>(c) * room;
                out.push_back(reinterpret_cast<std::uint8_t*>(plane));
                planes.push_back(plane);
            }
            block.samples =
                swr_convert(swr, out.data(), room,
                            const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
            if (block.samples <= 0)
                return;
        }
        block.planes = planes.data();
        decodedAny = true;
        sink(block);
        if (duration > 0 && block.startSeconds >= 0)
            progress(std::min(1.0, block.startSeconds / duration));
    };
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            deliver(frame.get());
            av_frame_unref(frame.get());
        }
    };

    while (!cancel.load(std::memory_order_relaxed)) {
        const int read = av_read_frame(format, packet.get());
        if (read < 0)
            break;
        if (packet->stream_index == audio) {
            // A damaged packet is skipped, as a player skips it.
            if (avcodec_send_packet(decoder.get(), packet.get()) == 0)
                receive();
        }
        av_packet_unref(packet.get());
    }
    if (cancel.load(std::memory_order_relaxed))
        return;
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    if (!decodedAny)
        throw MediaError("no audio decoded");
    progress(1.0);
}
