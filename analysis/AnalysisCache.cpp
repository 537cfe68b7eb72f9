#include "analysis/AnalysisCache.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"
#include "core/SafeSave.h"
#include "core/SpeechFrames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'V', 'N', 'T', 'R', 'A', 'N', 'L', '1'};
// 2: the peaks with the runs of columns they store.
constexpr std::uint32_t kVersion = 2;
// A hundred hours of peak columns: a count above any real one marks a damaged file.
constexpr std::uint64_t kMostColumns = 100ull * 3600 * AudioPeaks::kColumnsPerSecond;
constexpr std::uint64_t kMostItems = kMostColumns * sizeof(PeakColumn);
// A container's stated length is rounded, and its sound may run a little past its picture.
constexpr double kLengthSlackSeconds = 2;

// Written and hashed as raw bytes, so the order and width of the fields are the file format: 8 + 4
// + 4 + 40 + 8 = 64 bytes, with no padding between them.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t itemSize;
    FileIdentity video;
    std::uint64_t count;
};

constexpr std::uint64_t kFreshChecksum = 14695981039346656037ull;

// FNV-1a, going on from `hash`.
std::uint64_t checksum(const unsigned char* bytes, std::size_t size,
                       std::uint64_t hash = kFreshChecksum) {
    // The product wraps modulo 2^64, which is well defined for unsigned numbers. Passing an
    // earlier result as `hash` gives the same sum as hashing both ranges joined together.
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool readAll(int fd, unsigned char* into, std::size_t size) {
    std::size_t done = 0;
    // A read may return fewer bytes than asked for, so it goes on from where the last one stopped.
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file: one shorter than expected fails here as a read error does.
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Columns kept with their runs: the count of columns on the timeline, the number of runs, the
// runs, then the stored columns.
template <class Stored>
std::vector<unsigned char> runsBytes(const Stored& kept, const void* items, std::size_t stored,
                                     std::size_t itemSize) {
    const std::uint64_t head[2] = {kept.count, kept.runs.size()};
    std::vector<unsigned char> bytes(sizeof head + kept.runs.size() * sizeof(ColumnRun) +
                                     stored * itemSize);
    unsigned char* at = bytes.data();
    const auto put = [&](const void* from, std::size_t size) {
        if (size > 0)
            std::memcpy(at, from, size);
        at += size;
    };
    put(head, sizeof head);
    put(kept.runs.data(), kept.runs.size() * sizeof(ColumnRun));
    put(items, stored * itemSize);
    return bytes;
}

// Fills `kept` from the bytes runsBytes() made; false when they are not in that form, or their
// runs cannot be those of their items, or they reach past `longest` columns.
template <class Stored, class Items>
bool runsFrom(const std::vector<unsigned char>& bytes, Stored& kept, Items& items, double longest) {
    using Item = typename Items::value_type;
    std::uint64_t head[2] = {};
    if (bytes.size() < sizeof head)
        return false;
    std::memcpy(head, bytes.data(), sizeof head);
    const std::size_t rest = bytes.size() - sizeof head;
    if (head[1] > rest / sizeof(ColumnRun) ||
        (rest - head[1] * sizeof(ColumnRun)) % sizeof(Item) != 0)
        return false;
    kept.count = head[0];
    kept.runs.resize(head[1]);
    items.resize((rest - head[1] * sizeof(ColumnRun)) / sizeof(Item));
    const unsigned char* at = bytes.data() + sizeof head;
    if (!kept.runs.empty())
        std::memcpy(kept.runs.data(), at, kept.runs.size() * sizeof(ColumnRun));
    at += kept.runs.size() * sizeof(ColumnRun);
    if (!items.empty())
        std::memcpy(items.data(), at, items.size() * sizeof(Item));
    // More columns than the video has sound for are no reading of that video.
    return static_cast<double>(kept.count) <= longest && items.size() <= kMostColumns &&
           ColumnRuns::consistent(kept.runs, items.size(), kept.count);
}

// As many columns at `perSecond` as the sound of a video of `duration` seconds may have; a
// container that states no length allows what any file may have.
double longestFor(double duration, int perSecond) {
    return duration > 0 ? (duration + kLengthSlackSeconds) * perSecond
                        : static_cast<double>(kMostColumns);
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string& fileName) {
    struct stat status {};
    // `stat` follows links, so the identity is that of the file a link leads to.
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

std::string AnalysisCache::fileName(const char* kind, const FileIdentity& video) const {
    if (m_folder.empty())
        return {};
    // Hashing the raw struct works because its five 8-byte fields leave no padding with stray
    // values. Two identities could still share a key; the full identity in the header settles that
    // when loading.
    const std::uint64_t key =
        checksum(reinterpret_cast<const unsigned char*>(&video), sizeof video);
    char name[64];
    std::snprintf(name, sizeof name, "/%s-%016llx", kind, static_cast<unsigned long long>(key));
    return m_folder + name;
}

std::optional<std::vector<unsigned char>>
AnalysisCache::load(const char* kind, const FileIdentity& video, std::size_t itemSize) const {
    const std::string name = fileName(kind, video);
    if (name.empty())
        return std::nullopt;
    const std::optional<PrivateFolder> folder = PrivateFolder::open(m_folder);
    if (!folder)
        return std::nullopt;
    // Never waits on a FIFO, follows a link planted in the folder or reads another file's content.
    struct stat status {};
    const Fd fd = folder->openOurFile(name.substr(m_folder.size() + 1), status);
    if (!fd.valid())
        return std::nullopt;
    Header header{};
    if (static_cast<std::uint64_t>(status.st_size) < sizeof header + sizeof(std::uint64_t) ||
        !readAll(fd.get(), reinterpret_cast<unsigned char*>(&header), sizeof header))
        return std::nullopt;
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        header.itemSize != itemSize || !(header.video == video) || header.count > kMostItems ||
        static_cast<std::uint64_t>(status.st_size) !=
            sizeof header + header.count * itemSize + sizeof(std::uint64_t))
        return std::nullopt;
    std::vector<unsigned char> items(header.count * itemSize);
    std::uint64_t stored = 0;
    if (!readAll(fd.get(), items.data(), items.size()) ||
        !readAll(fd.get(), reinterpret_cast<unsigned char*>(&stored), sizeof stored) ||
        stored !=
            checksum(items.data(), items.size(),
                     checksum(reinterpret_cast<const unsigned char*>(&header), sizeof header)))
        return std::nullopt;
    return items;
}

void AnalysisCache::keep(const char* kind, const FileIdentity& video, const void* items,
                         std::size_t count, std::size_t itemSize) const noexcept {
    const std::string name = fileName(kind, video);
    if (name.empty())
        return;
    try {
        // Only the user reads what was heard in their videos.
        const std::optional<PrivateFolder> folder = PrivateFolder::prepare(m_folder);
        if (!folder)
            return;
        Header header{};
        std::memcpy(header.magic, kMagic, sizeof kMagic);
        header.version = kVersion;
        header.itemSize = static_cast<std::uint32_t>(itemSize);
        header.video = video;
        header.count = count;
        const auto* headerBytes = reinterpret_cast<const unsigned char*>(&header);
        const auto* itemBytes = static_cast<const unsigned char*>(items);
        const std::uint64_t sum =
            checksum(itemBytes, count * itemSize, checksum(headerBytes, sizeof header));
        // The name is the video's, so a link, a FIFO or a file with another name planted under it
        // loses the name to a fresh file; what it led to is never written.
        folder->replace(
            name.substr(m_folder.size() + 1),
            [&](int fd) {
                writeAll(fd, {reinterpret_cast<const char*>(headerBytes), sizeof header}, name);
                writeAll(fd, {reinterpret_cast<const char*>(itemBytes), count * itemSize}, name);
                writeAll(fd, {reinterpret_cast<const char*>(&sum), sizeof sum}, name);
            },
            PrivateFolder::WhenForeign::TakeTheName);
    } catch (...) {
        // The next opening decodes again.
    }
}

std::optional<StoredPeaks> AnalysisCache::peaks(const FileIdentity& video, double duration) const {
    const auto bytes = load("peaks", video, 1);
    StoredPeaks peaks;
    if (!bytes || !runsFrom(*bytes, peaks, peaks.columns,
                            longestFor(duration, AudioPeaks::kColumnsPerSecond)))
        return std::nullopt;
    return peaks;
}

std::optional<std::vector<double>> AnalysisCache::sceneCuts(const FileIdentity& video) const {
    const auto bytes = load("cuts", video, sizeof(double));
    if (!bytes)
        return std::nullopt;
    std::vector<double> cuts(bytes->size() / sizeof(double));
    std::memcpy(cuts.data(), bytes->data(), bytes->size());
    // The checksum only shows that the bytes are as written, so the values are checked too:
    // finite, not negative and in ascending order. Equal neighbours pass, so 1.5, 1.5, 3 is
    // accepted and 3, 1.5 is not.
    for (std::size_t i = 0; i < cuts.size(); ++i)
        if (!std::isfinite(cuts[i]) || cuts[i] < 0 || (i > 0 && cuts[i] < cuts[i - 1]))
            return std::nullopt;
    return cuts;
}

void AnalysisCache::keepPeaks(const FileIdentity& video, const StoredPeaks& peaks) const noexcept {
    try {
        const std::vector<unsigned char> bytes =
            runsBytes(peaks, peaks.columns.data(), peaks.columns.size(), sizeof(PeakColumn));
        keep("peaks", video, bytes.data(), bytes.size(), 1);
    } catch (...) {
        // The next opening decodes again.
    }
}

void AnalysisCache::keepSceneCuts(const FileIdentity& video,
                                  const std::vector<double>& cuts) const noexcept {
    keep("cuts", video, cuts.data(), cuts.size(), sizeof(double));
}

std::optional<StoredSpeech> AnalysisCache::speech(const FileIdentity& video,
                                                  double duration) const {
    const auto bytes = load("speech", video, 1);
    StoredSpeech speech;
    if (!bytes ||
        !runsFrom(*bytes, speech, speech.frames, longestFor(duration, kSpeechFramesPerSecond)) ||
        std::any_of(speech.frames.begin(), speech.frames.end(),
                    [](std::uint8_t b) { return b > 1; }))
        return std::nullopt;
    return speech;
}

void AnalysisCache::keepSpeech(const FileIdentity& video,
                               const StoredSpeech& speech) const noexcept {
    try {
        const std::vector<unsigned char> bytes =
            runsBytes(speech, speech.frames.data(), speech.frames.size(), 1);
        keep("speech", video, bytes.data(), bytes.size(), 1);
    } catch (...) {
        // The next opening decodes again.
    }
}
