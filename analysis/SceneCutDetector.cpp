/*
 * Decodes the video stream once and reports the times of frames that differ sharply from the one
 * before. cellsOf() shrinks a frame to a short list of block means; compare holds that list
 * against the previous one and remembers the difference for the next score. Both carry over from
 * frame to frame, so frames must be compared in the order they are shown. Cancelling keeps the
 * cuts found so far, while a stream decoded to its end without a usable picture raises MediaError.
 */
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
        // Keeps the plane's proportions: 480 x 270 gives 64 x 36 cells. A very flat plane would
        // round to 0 rows, hence at least 1.
        const int down = std::max(1, std::min(height, across * height / width));
        for (int cy = 0; cy < down; ++cy) {
            const int y0 = cy * height / down;
            const int y1 = std::max(y0 + 1, (cy + 1) * height / down);
            for (int cx = 0; cx < across; ++cx) {
                // Neighbouring blocks share their bounds, so no pixel is skipped or counted twice:
                // 480 pixels in 64 cells make blocks 7 or 8 wide.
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
    const int video = file.bestStream(AVMEDIA_TYPE_VIDEO);
    if (video < 0)
        throw MediaError("no video");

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
        // Frames without a time stamp still take part in the comparison, but are not reported as
        // cuts.
        const double seconds = f.best_effort_timestamp == AV_NOPTS_VALUE
                                   ? -1
                                   : file.secondsOf(video, f.best_effort_timestamp);
        // The first frame, or one with another number of cells, has nothing to compare with and
        // only becomes the new previous.
        if (cells.size() == previous.size()) {
            std::uint64_t sum = 0;
            for (std::size_t i = 0; i < cells.size(); ++i)
                sum += static_cast<unsigned>(std::abs(cells[i] - previous[i]));
            const double difference = static_cast<double>(sum) / cells.size() / 255.0;
            // After a difference of 0.02, one of 0.50 scores 0.48 and is a cut; a following 0.03
            // scores 0.03, though it is 0.47 away from 0.50.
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
    // A small, rough decode is enough to tell one shot from another.
    const auto roughly = [](AVCodecContext& decoder, const AVCodec& codec) {
        // Each step of lowres halves width and height, so 2 leaves a quarter of each, where the
        // codec can.
        decoder.lowres = std::min<int>(codec.max_lowres, 2);
        decoder.skip_loop_filter = AVDISCARD_ALL;
        decoder.thread_count = 0;
    };
    if (file.decode(video, cancel, roughly, [&](AVFrame& f) { compare(f); })) {
        // Frames in formats cellsOf() cannot read would otherwise look like a film without cuts.
        if (!decodedAny)
            throw MediaError("no picture decoded");
        progress(1.0);
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}
