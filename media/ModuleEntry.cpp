// The media module itself: the one function it exports hands the program what reads subtitle
// formats and analyses videos through FFmpeg and FFTW.
#include "analysis/AnalysisWorker.h"
#include "formats/SubtitleImport.h"
#include "media/MediaModule.h"

#include <cstring>

namespace {

class FfmpegModule final : public MediaModule {
public:
    ImportedSubtitles importSubtitles(const std::string& fileName, const CharsetFallback& fallback,
                                      int track) const override {
        return ::importSubtitles(fileName, fallback, track);
    }

    std::vector<SubtitleTrack> subtitleTracks(const std::string& fileName) const override {
        return ::subtitleTracks(fileName);
    }

    std::unique_ptr<MediaAnalysis> analyse(const std::string& fileName,
                                           const std::string& cacheFolder) const override {
        return std::make_unique<AnalysisWorker>(fileName, cacheFolder);
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) const MediaModule*
vantrel_media_module(const char* build) {
    static constinit const FfmpegModule module;
    return build && std::strcmp(build, kMediaModuleBuild) == 0 ? &module : nullptr;
}
