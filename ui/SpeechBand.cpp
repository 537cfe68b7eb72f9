/*
 * Turns speech frames into coloured runs along the timeline. Each pixel is tested for speech in
 * the frames it covers, and neighbouring pixels that have it are filled as one rectangle.
 */
#include "ui/SpeechBand.h"

#include "analysis/SpeechActivity.h"
#include "core/SpeechFrames.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBandHeight = 5;
constexpr std::int64_t kFramesReadPerPixel = 8;
const QColor kSpeechColour(250, 220, 90);

} // namespace

QRect speechBandOf(const QRect& soundArea, const QRect& strip) {
    // QRect's bottom() is the last row inside, hence the + 1: with a bottom of 99 the band takes
    // rows 95 to 99.
    return {strip.left(), soundArea.bottom() - kBandHeight + 1, strip.width(), kBandHeight};
}

void drawSpeechBand(QPainter& painter, const SpeechActivity& speech, const QRect& band,
                    double firstSeconds, double secondsPerPixel) {
    speech.read([&](const SpeechActivity::View& frames) {
        const std::size_t count = frames.count();
        const auto frameAt = [&](int pixel) {
            return static_cast<std::int64_t>(
                std::floor((firstSeconds + pixel * secondsPerPixel) * kSpeechFramesPerSecond));
        };
        int runStart = -1;
        // Goes one step past the band, where `on` stays false, so that a run reaching the right
        // edge is still closed and painted.
        for (int pixel = 0; pixel <= band.width(); ++pixel) {
            bool on = false;
            if (pixel < band.width()) {
                const std::int64_t from = std::max<std::int64_t>(0, frameAt(pixel));
                // Zoomed in, two pixels can fall in the same frame; from + 1 makes each read at
                // least that one, unless it lies past the last frame.
                const std::int64_t to = std::min<std::int64_t>(
                    static_cast<std::int64_t>(count), std::max(frameAt(pixel + 1), from + 1));
                // 80 frames are read in steps of 10, which is 8 reads; 15 are read one by one. A
                // pixel thus never takes more than 15 reads, though speech between the steps can
                // be passed over.
                const std::int64_t step =
                    std::max<std::int64_t>(1, (to - from) / kFramesReadPerPixel);
                for (std::int64_t f = from; f < to && !on; f += step)
                    on = frames.speech(static_cast<std::size_t>(f));
            }
            if (on && runStart < 0)
                runStart = pixel;
            if (!on && runStart >= 0) {
                painter.fillRect(band.left() + runStart, band.top(), pixel - runStart,
                                 band.height(), kSpeechColour);
                runStart = -1;
            }
        }
    });
}
