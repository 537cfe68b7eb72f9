#include "analysis/AnalysisCache.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/SafeSave.h"

#include <fcntl.h>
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
constexpr std::uint32_t kVersion = 1;
// A hundred hours of peak columns: a count above any real one marks a damaged file.
constexpr std::uint64_t kMostItems = 100ull * 3600 * AudioPeaks::kColumnsPerSecond;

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
    // Never waits on a FIFO or follows a link planted in the folder.
    const Fd fd(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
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
        const std::string parent = m_folder.substr(0, m_folder.rfind('/'));
        if (!parent.empty())
            ::mkdir(parent.c_str(), 0700);
        ::mkdir(m_folder.c_str(), 0700);
        // A link or a FIFO planted under the name is no result of ours: a fresh file replaces it.
        struct stat status {};
        if (::lstat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
            !S_ISDIR(status.st_mode))
            ::unlink(name.c_str());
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
        saveFile(name, [&](int fd) {
            writeAll(fd, {reinterpret_cast<const char*>(headerBytes), sizeof header}, name);
            writeAll(fd, {reinterpret_cast<const char*>(itemBytes), count * itemSize}, name);
            writeAll(fd, {reinterpret_cast<const char*>(&sum), sizeof sum}, name);
        });
    } catch (...) {
        // The next opening decodes again.
    }
}

std::optional<std::vector<PeakColumn>> AnalysisCache::peaks(const FileIdentity& video) const {
    const auto bytes = load("peaks", video, sizeof(PeakColumn));
    if (!bytes)
        return std::nullopt;
    std::vector<PeakColumn> columns(bytes->size() / sizeof(PeakColumn));
    std::memcpy(columns.data(), bytes->data(), bytes->size());
    return columns;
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

void AnalysisCache::keepPeaks(const FileIdentity& video,
                              const std::vector<PeakColumn>& peaks) const noexcept {
    keep("peaks", video, peaks.data(), peaks.size(), sizeof(PeakColumn));
}

void AnalysisCache::keepSceneCuts(const FileIdentity& video,
                                  const std::vector<double>& cuts) const noexcept {
    keep("cuts", video, cuts.data(), cuts.size(), sizeof(double));
}

std::optional<std::vector<std::uint8_t>> AnalysisCache::speech(const FileIdentity& video) const {
    auto bytes = load("speech", video, 1);
    if (!bytes || std::any_of(bytes->begin(), bytes->end(), [](unsigned char b) { return b > 1; }))
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

void AnalysisCache::keepSpeech(const FileIdentity& video,
                               const std::vector<std::uint8_t>& frames) const noexcept {
    keep("speech", video, frames.data(), frames.size(), 1);
}
