#pragma once

#include "analysis/AudioPeaks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tells one file from another without reading it: where it lives, its size and when it was
// last changed. A file written anew, or another file under the same name, has another identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file a name leads to; none when there is nothing to read there.
std::optional<FileIdentity> identityOf(const std::string& fileName);

// Results of analyses kept between runs, one file per video and kind, named by the video's
// identity. A file is trusted only when it is a regular file of this user, of the right size, in
// the right form, made for that very identity and with a matching checksum; anything else is
// ignored, and overwritten by the next result. Writes go through the safe writer, so a killed
// write leaves the old file or none.
class AnalysisCache {
public:
    // An empty folder keeps nothing.
    explicit AnalysisCache(std::string folder) : m_folder(std::move(folder)) {}

    std::optional<std::vector<PeakColumn>> peaks(const FileIdentity& video) const;
    std::optional<std::vector<double>> sceneCuts(const FileIdentity& video) const;
    // Where the sound has speech (analysis/SpeechActivity.h), kept beside the peaks.
    std::optional<std::vector<std::uint8_t>> speech(const FileIdentity& video) const;
    // A failure to keep a result is no failure of the analysis: these never raise.
    void keepPeaks(const FileIdentity& video, const std::vector<PeakColumn>& peaks) const noexcept;
    void keepSceneCuts(const FileIdentity& video, const std::vector<double>& cuts) const noexcept;
    void keepSpeech(const FileIdentity& video,
                    const std::vector<std::uint8_t>& frames) const noexcept;

    // Where the results of that kind for that video are kept; empty without a folder.
    std::string fileName(const char* kind, const FileIdentity& video) const;

private:
    std::optional<std::vector<unsigned char>> load(const char* kind, const FileIdentity& video,
                                                   std::size_t itemSize) const;
    void keep(const char* kind, const FileIdentity& video, const void* items, std::size_t count,
              std::size_t itemSize) const noexcept;

    std::string m_folder;
};
