#include "core/RunMarker.h"

#include "core/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view kPrefix = "run-";
constexpr std::string_view kEnding = ".mark";
// A mark being made: it gets its name only once it is locked, so no other run ever sees it
// unlocked.
constexpr std::string_view kMaking = ".making-run-";

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool isMark(std::string_view name) {
    return name.starts_with(kPrefix) && name.ends_with(kEnding) &&
           name.size() > kPrefix.size() + kEnding.size();
}

} // namespace

RunMarker::RunMarker(const std::string& folder) : m_folder(folder) {
    if (m_folder.empty())
        return;
    lookForUnendedRuns();
    markThisRun();
}

void RunMarker::lookForUnendedRuns() {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(m_folder.c_str()), ::closedir);
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        const bool mark = isMark(name);
        if (!mark && !name.starts_with(kMaking))
            continue;
        const std::string path = m_folder + '/' + std::string(name);
        // Never through a link, never waiting on a FIFO, and only a file of ours: one with
        // another name is no mark, and keeps that name.
        const Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !isOurFile(st))
            continue;
        // Held by a run that goes on, this one's own or another instance's.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file that was looked at, and not removed meanwhile by another run.
        struct stat now {};
        if (::lstat(path.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev)
            continue;
        ::unlink(path.c_str());
        // A mark still being made when its run ended says nothing of work done.
        if (mark) {
            const std::int64_t began = nanoseconds(st.st_mtim);
            m_unendedSince = m_unendedSince ? std::min(*m_unendedSince, began) : began;
        }
    }
}

void RunMarker::markThisRun() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::string unique = std::to_string(::getpid()) + '-' + std::to_string(nanoseconds(now));
    const std::string making = m_folder + '/' + std::string(kMaking) + unique;
    Fd fd(::open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        return;
    const std::string mark = m_folder + '/' + std::string(kPrefix) + unique + std::string(kEnding);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), mark.c_str()) != 0) {
        ::unlink(making.c_str());
        return;
    }
    m_mark = mark;
    m_lock = std::move(fd);
}

void RunMarker::end() {
    if (m_mark.empty())
        return;
    ::unlink(m_mark.c_str());
    m_mark.clear();
    m_lock.close();
}
