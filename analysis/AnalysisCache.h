#pragma once

#include "analysis/AudioPeaks.h"
#include "analysis/SpeechActivity.h"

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
// identity, in a folder of the user's own (PrivateFolder). A file is trusted only when it is a
// file of ours there, of the right size, in the right form, made for that very identity and with
// a matching checksum; anything else is ignored, and loses its name to the next result. Each
// write makes a new file and renames it over the name, so a killed write leaves the old file or
// none, and nothing is ever written through a link or into a file with another name.
class AnalysisCache {
public:
    // An empty folder keeps nothing.
    explicit AnalysisCache(std::string folder) : m_folder(std::move(folder)) {}

    // The peaks kept for the video, when they agree with its length as its container states it
    // (0 when it states none).
    std::optional<StoredPeaks> peaks(const FileIdentity& video, double duration) const;
    std::optional<std::vector<double>> sceneCuts(const FileIdentity& video) const;
    // Where the sound has speech (analysis/SpeechActivity.h), kept beside the peaks, when it
    // agrees with the video's length as the peaks must.
    std::optional<StoredSpeech> speech(const FileIdentity& video, double duration) const;
    // A failure to keep a result is no failure of the analysis: these never raise.
    void keepPeaks(const FileIdentity& video, const StoredPeaks& peaks) const noexcept;
    void keepSceneCuts(const FileIdentity& video, const std::vector<double>& cuts) const noexcept;
    void keepSpeech(const FileIdentity& video, const StoredSpeech& speech) const noexcept;

    // Where the results of that kind for that video are kept; empty without a folder.
    std::string fileName(const char* kind, const FileIdentity& video) const;

private:
    std::optional<std::vector<unsigned char>> load(const char* kind, const FileIdentity& video,
                                                   std::size_t itemSize) const;
    void keep(const char* kind, const FileIdentity& video, const void* items, std::size_t count,
              std::size_t itemSize) const noexcept;

    std::string m_folder;
};
