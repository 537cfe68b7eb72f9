#include "analysis/SceneCutDetector.h"

#include "analysis/MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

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

// Each plane of a frame as the mean of blocks of about kBlock x kBlock of its pixels, at most
// kCells across, so that every frame compares the same way whatever its size.
constexpr int kCells = 64;

// The frame's planes in cells; empty for pixel formats other than 8-bit planar YUV or grey.
std::vector<std::uint8_t> cellsOf(const AVFrame& frame) {
    std::vector<std::uint8_t> cells;
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (!format || !(format->flags & AV_PIX_FMT_FLAG_PLANAR) ||
        (format->flags & AV_PIX_FMT_FLAG_RGB) || format->comp[0].depth != 8 || frame.width <= 0 ||
        frame.height <= 0)
        return cells;
    const int planes = std::min<int>(format->nb_components, 3);
    for (int p = 0; p < planes; ++p) {
        const int width = p == 0 ? frame.width : AV_CEIL_RSHIFT(frame.width, format->log2_chroma_w);
        const int height =
            p == 0 ? frame.height : AV_CEIL_RSHIFT(frame.height, format->log2_chroma_h);
        const int across = std::min(kCells, width);
        const int down = std::max(1, std::min(height, across * height / width));
        for (int cy = 0; cy < down; ++cy) {
            const int y0 = cy * height / down;
            const int y1 = std::max(y0 + 1, (cy + 1) * height / down);
            for (int cx = 0; cx < across; ++cx) {
                const int x0 = cx * width / across;
                const int x1 = std::max(x0 + 1, (cx + 1) * width / across);
                unsigned sum = 0;
                for (int y = y0; y < y1; ++y) {
                    const std::uint8_t* row =
                        frame.data[p] + static_cast<std::ptrdiff_t>(y) * frame.linesize[p];
                    for (int x = x0; x < x1; ++x)
                        sum += row[x];
                }
                cells.push_back(
                    static_cast<std::uint8_t>(sum / static_cast<unsigned>((y1 - y0) * (x1 - x0))));
            }
        }
    }
    return cells;
}

} // namespace

std::vector<double> SceneCutDetector::detect(MediaFile& file, const std::atomic<bool>& cancel,
                                             const std::function<void(double)>& progress) const {
    AVFormatContext* format = file.context();
    const int video = file.bestStream(AVMEDIA_TYPE_VIDEO);
    if (video < 0)
        throw MediaError("no video");
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != video)
            format->streams[i]->discard = AVDISCARD_ALL;
    const AVCodecParameters* parameters = format->streams[video]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        throw MediaError("no decoder");
    const std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!decoder || !packet || !frame)
        throw MediaError("out of memory");
    if (avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        throw MediaError("cannot set up the decoder");
    // A small, rough decode is enough to tell one shot from another.
    decoder->lowres = std::min<int>(codec->max_lowres, 2);
    decoder->skip_loop_filter = AVDISCARD_ALL;
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        throw MediaError("cannot open the decoder");

    std::vector<double> cuts;
    std::vector<std::uint8_t> previous;
    double previousDifference = 0;
    bool decodedAny = false;
    const double duration = file.duration();
    const auto compare = [&](const AVFrame& f) {
        std::vector<std::uint8_t> cells = cellsOf(f);
        if (cells.empty())
            return;
        decodedAny = true;
        const double seconds = f.best_effort_timestamp == AV_NOPTS_VALUE
                                   ? -1
                                   : file.secondsOf(video, f.best_effort_timestamp);
        if (cells.size() == previous.size()) {
            std::uint64_t sum = 0;
            for (std::size_t i = 0; i < cells.size(); ++i)
                sum += static_cast<unsigned>(std::abs(cells[i] - previous[i]));
            const double difference = static_cast<double>(sum) / cells.size() / 255.0;
            const double score = std::clamp(
                std::min(difference, std::abs(difference - previousDifference)), 0.0, 1.0);
            previousDifference = difference;
            if (score > kThreshold && seconds >= 0)
                cuts.push_back(seconds);
        }
        previous.swap(cells);
        if (duration > 0 && seconds >= 0)
            progress(std::min(1.0, seconds / duration));
    };
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            compare(*frame);
            av_frame_unref(frame.get());
        }
    };
    while (!cancel.load(std::memory_order_relaxed) && av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == video && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            receive();
        av_packet_unref(packet.get());
    }
    if (!cancel.load(std::memory_order_relaxed)) {
        avcodec_send_packet(decoder.get(), nullptr);
        receive();
        if (!decodedAny)
            throw MediaError("no picture decoded");
        progress(1.0);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}
