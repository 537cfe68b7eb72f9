#include "core/PrivateFolder.h"

#include "core/Errors.h"
#include "core/SafeSave.h"
#include "core/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>
#include <utility>

namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr std::string_view kTempEnding = ".tmp";
// Short enough that a temporary's name fits wherever the name it stands for fits.
constexpr std::size_t kLongestNamePart = 200;
constexpr int kTempAttempts = 100;

[[noreturn]] void fail(int err, const std::string& path) {
    throw IoError::fromErrno(err, path);
}

// A name of this folder, never one that leads out of it.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// ".NAME.PID.N.tmp": hidden, and carrying the process id so that a later write can tell the
// leftovers of a process that died from the temporaries of one still writing.
std::string tempName(std::string_view name, int attempt) {
    return '.' + std::string(name.substr(0, kLongestNamePart)) + '.' + std::to_string(::getpid()) +
           '.' + std::to_string(attempt) + std::string(kTempEnding);
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process whose temporary stands under `name`, if tempName() made it.
std::optional<pid_t> writerOf(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kTempEnding))
        return std::nullopt;
    name.remove_suffix(kTempEnding.size());
    const std::size_t attemptDot = name.rfind('.');
    if (attemptDot == 0 || attemptDot == std::string_view::npos ||
        !allDigits(name.substr(attemptDot + 1)))
        return std::nullopt;
    name = name.substr(0, attemptDot);
    const std::size_t pidDot = name.rfind('.');
    if (pidDot == 0 || pidDot == std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = name.substr(pidDot + 1);
    pid_t pid = 0;
    if (!allDigits(digits) ||
        std::from_chars(digits.data(), digits.data() + digits.size(), pid).ptr !=
            digits.data() + digits.size() ||
        pid <= 0)
        return std::nullopt;
    return pid;
}

// A process that cannot be signalled but exists (another user's) counts as running.
bool isRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The new content's file until it is renamed over its name: unnamed where the filesystem has
// such files, so that a write killed half way leaves nothing, else named by tempName().
class TempFile {
public:
    TempFile(int folder, const std::string& shown) : m_folder(folder), m_shown(shown) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!m_name.empty())
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }

    void create(std::string_view name) {
        if (::access("/proc/self/fd", X_OK) == 0) {
            m_fd = Fd(::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateFile));
            if (m_fd.valid())
                return;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                fail(errno, m_shown);
        }
        nameIt(name, [&](const std::string& temp) {
            m_fd = Fd(::openat(m_folder, temp.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile));
            return m_fd.valid();
        });
    }

    int fd() const { return m_fd.get(); }

    // Makes the complete file the one under `name`, in one step.
    void commit(std::string_view name) {
        if (::fsync(fd()) != 0)
            fail(errno, m_shown);
        if (m_name.empty()) {
            // An unnamed file gets a name while it is still open, then takes the target's.
            const std::string self = "/proc/self/fd/" + std::to_string(fd());
            nameIt(name, [&](const std::string& temp) {
                return ::linkat(AT_FDCWD, self.c_str(), m_folder, temp.c_str(),
                                AT_SYMLINK_FOLLOW) == 0;
            });
        }
        if (m_fd.close() != 0 && errno != EINTR)
            fail(errno, m_shown);
        if (::renameat(m_folder, m_name.c_str(), m_folder, std::string(name).c_str()) != 0)
            fail(errno, m_shown);
        m_name.clear();
        ::fsync(m_folder);
    }

private:
    // Tries tempName()'s names until `make` takes one that nothing else has.
    template <class Make>
    void nameIt(std::string_view name, const Make& make) {
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            std::string temp = tempName(name, attempt);
            if (make(temp)) {
                m_name = std::move(temp);
                return;
            }
            if (errno != EEXIST)
                break;
        }
        fail(errno, m_shown);
    }

    int m_folder;
    const std::string& m_shown;
    Fd m_fd;
    std::string m_name; // empty while the file has no name
};

} // namespace

bool isOurFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

std::optional<PrivateFolder> PrivateFolder::open(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        errno = ENOENT;
        return std::nullopt;
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ELOOP)
            errno = EACCES;
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        return std::nullopt;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
        fd.close();
        errno = EACCES;
        return std::nullopt;
    }
    return PrivateFolder(path, std::move(fd));
}

std::optional<PrivateFolder> PrivateFolder::prepare(const std::string& path) {
    if (!preparePrivateFolder(path))
        return std::nullopt;
    return open(path);
}

std::optional<struct stat> PrivateFolder::ourFile(std::string_view name) const {
    struct stat status {};
    if (!isPlainName(name) ||
        ::fstatat(m_fd.get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isOurFile(status))
        return std::nullopt;
    return status;
}

bool PrivateFolder::holdsForeign(std::string_view name) const {
    struct stat status {};
    if (!isPlainName(name))
        return true;
    if (::fstatat(m_fd.get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno != ENOENT;
    return !isOurFile(status);
}

Fd PrivateFolder::openOurFile(std::string_view name, struct stat& status, off_t longest) const {
    const std::optional<struct stat> seen = ourFile(name);
    if (!seen) {
        errno = EACCES;
        return {};
    }
    // Never through a link, never waiting on a FIFO or a device put there meanwhile.
    Fd fd(::openat(m_fd.get(), std::string(name).c_str(),
                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ELOOP || errno == ENXIO)
            errno = EACCES;
        return {};
    }
    int refusal = 0;
    if (::fstat(fd.get(), &status) != 0)
        refusal = errno;
    else if (!isOurFile(status) || status.st_ino != seen->st_ino || status.st_dev != seen->st_dev)
        refusal = EACCES;
    else if (status.st_size > longest)
        refusal = EFBIG;
    if (refusal != 0) {
        fd.close();
        errno = refusal;
        return {};
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool PrivateFolder::replace(std::string_view name, const std::function<void(int fd)>& write,
                            WhenForeign whenForeign) const {
    const std::string shown = pathOf(name);
    if (!isPlainName(name))
        fail(EINVAL, shown);
    ignoreFileSizeSignal();
    removeLeftovers();
    struct stat status {};
    if (::fstatat(m_fd.get(), std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(status.st_mode))
            fail(EISDIR, shown);
        if (!isOurFile(status) && whenForeign == WhenForeign::LeaveAlone)
            return false;
    } else if (errno != ENOENT) {
        fail(errno, shown);
    }
    TempFile temp(m_fd.get(), shown);
    temp.create(name);
    write(temp.fd());
    temp.commit(name);
    return true;
}

void PrivateFolder::remove(std::string_view name) const {
    if (ourFile(name))
        ::unlinkat(m_fd.get(), std::string(name).c_str(), 0);
}

std::vector<std::string> PrivateFolder::names() const {
    std::vector<std::string> found;
    // A descriptor of its own, so that reading the folder moves nobody else's place in it.
    const int listing = ::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return found;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        ::close(listing);
        return found;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            found.emplace_back(name);
    }
    return found;
}

void PrivateFolder::removeLeftovers() const {
    for (const std::string& name : names()) {
        const std::optional<pid_t> writer = writerOf(name);
        if (writer && *writer != ::getpid() && !isRunning(*writer))
            remove(name);
    }
}
