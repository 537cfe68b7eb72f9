#pragma once

#include "analysis/MediaAnalysis.h"
#include "core/CharsetDetector.h"
#include "formats/ImportedSubtitles.h"
#include "formats/SubtitleTrack.h"

#include <memory>
#include <string>
#include <vector>

// What the program does through FFmpeg and FFTW: reading other subtitle formats and analysing a
// video. Those libraries, and the hundred more they pull in, would load with the program and slow
// every start whether they are used or not, so the work lives in a module of its own
// (vantrel-media.so) that MediaModuleLoader opens when a command first needs it. Nothing here
// names a type of those libraries.
class MediaModule {
public:
    // As importSubtitles and subtitleTracks (formats/SubtitleImport.h): raise IoError or
    // ImportError.
    virtual ImportedSubtitles importSubtitles(const std::string& fileName,
                                              const CharsetFallback& fallback, int track) const = 0;
    virtual std::vector<SubtitleTrack> subtitleTracks(const std::string& fileName) const = 0;
    // A new analysis of the video, already reading its container's facts; results are kept
    // between runs in `cacheFolder`, none when it is empty.
    virtual std::unique_ptr<MediaAnalysis> analyse(const std::string& fileName,
                                                   const std::string& cacheFolder) const = 0;

protected:
    // The module keeps its one instance for the whole run.
    ~MediaModule() = default;
};

// The objects the module hands over are laid out as its own build lays them out, so it serves
// only the program built with it. The number goes up whenever this interface or a type it hands
// over changes within a version.
inline constexpr char kMediaModuleBuild[] = VANTREL_VERSION "/3";

extern "C" {
// The module's one exported function: its instance, or none when `build` is not its
// kMediaModuleBuild.
const MediaModule* vantrel_media_module(const char* build);
}
