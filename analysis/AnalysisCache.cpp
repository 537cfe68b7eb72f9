#include "analysis/AnalysisCache.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/PrivateFolder.h"
#include "core/SafeSave.h"

#include <sys/stat.h>
#include <unistd.h>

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

// The peaks as kept: the count of columns on the timeline, the number of runs, the runs, then
// the stored columns.
std::vector<unsigned char> peaksBytes(const StoredPeaks& peaks) {
    const std::uint64_t head[2] = {peaks.count, peaks.runs.size()};
    std::vector<unsigned char> bytes(sizeof head + peaks.runs.size() * sizeof(ColumnRun) +
                                     peaks.columns.size() * sizeof(PeakColumn));
    unsigned char* at = bytes.data();
    const auto put = [&](const void* from, std::size_t size) {
        if (size > 0)
            std::memcpy(at, from, size);
        at += size;
    };
    put(head, sizeof head);
    put(peaks.runs.data(), peaks.runs.size() * sizeof(ColumnRun));
    put(peaks.columns.data(), peaks.columns.size() * sizeof(PeakColumn));
    return bytes;
}

std::optional<StoredPeaks> peaksFrom(const std::vector<unsigned char>& bytes) {
    std::uint64_t head[2] = {};
    if (bytes.size() < sizeof head)
        return std::nullopt;
    std::memcpy(head, bytes.data(), sizeof head);
    const std::size_t rest = bytes.size() - sizeof head;
    if (head[1] > rest / sizeof(ColumnRun) ||
        (rest - head[1] * sizeof(ColumnRun)) % sizeof(PeakColumn) != 0)
        return std::nullopt;
    StoredPeaks peaks;
    peaks.count = head[0];
    peaks.runs.resize(head[1]);
    peaks.columns.resize((rest - head[1] * sizeof(ColumnRun)) / sizeof(PeakColumn));
    const unsigned char* at = bytes.data() + sizeof head;
    if (!peaks.runs.empty())
        std::memcpy(peaks.runs.data(), at, peaks.runs.size() * sizeof(ColumnRun));
    at += peaks.runs.size() * sizeof(ColumnRun);
    if (!peaks.columns.empty())
        std::memcpy(peaks.columns.data(), at, peaks.columns.size() * sizeof(PeakColumn));
    return peaks;
}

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
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

bool readAll(int fd, unsigned char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, into + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::optional<FileIdentity> identityOf(const std::string& fileName) {
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileIdentity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size), status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

std::string AnalysisCache::fileName(const char* kind, const FileIdentity& video) const {
    if (m_folder.empty())
        return {};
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
    if (!bytes)
        return std::nullopt;
    std::optional<StoredPeaks> peaks = peaksFrom(*bytes);
    // A file of more columns than the video has sound for is no reading of that video.
    const double longest = duration > 0
                               ? (duration + kLengthSlackSeconds) * AudioPeaks::kColumnsPerSecond
                               : static_cast<double>(kMostColumns);
    if (!peaks || static_cast<double>(peaks->count) > longest ||
        peaks->columns.size() > kMostColumns ||
        !ColumnRuns::consistent(peaks->runs, peaks->columns.size(), peaks->count))
        return std::nullopt;
    return peaks;
}

std::optional<std::vector<double>> AnalysisCache::sceneCuts(const FileIdentity& video) const {
    const auto bytes = load("cuts", video, sizeof(double));
    if (!bytes)
        return std::nullopt;
    std::vector<double> cuts(bytes->size() / sizeof(double));
    std::memcpy(cuts.data(), bytes->data(), bytes->size());
    for (std::size_t i = 0; i < cuts.size(); ++i)
        if (!std::isfinite(cuts[i]) || cuts[i] < 0 || (i > 0 && cuts[i] < cuts[i - 1]))
            return std::nullopt;
    return cuts;
}

void AnalysisCache::keepPeaks(const FileIdentity& video, const StoredPeaks& peaks) const noexcept {
    try {
        const std::vector<unsigned char> bytes = peaksBytes(peaks);
        keep("peaks", video, bytes.data(), bytes.size(), 1);
    } catch (...) {
        // The next opening decodes again.
    }
}

void AnalysisCache::keepSceneCuts(const FileIdentity& video,
                                  const std::vector<double>& cuts) const noexcept {
    keep("cuts", video, cuts.data(), cuts.size(), sizeof(double));
}
