#include "core/SafeSave.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/UserFolders.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fail(int err, const std::string& path) {
    throw IoError::fromErrno(err, path);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save really gives new content: a symbolic link keeps pointing where it did.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            fail(errno, path);
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    fail(ELOOP, path);
}

void syncFolder(const std::string& folder) {
    const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

void syncAndClose(Fd& fd, const std::string& path) {
    if (::fsync(fd.get()) != 0)
        fail(errno, path);
    if (fd.close() != 0 && errno != EINTR)
        fail(errno, path);
}

// Copies `size` bytes from the start of `from` to the start of `to`.
void copyContent(int from, int to, off_t size, const std::string& path) {
    off_t in = 0;
    off_t out = 0;
    while (in < size) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(size - in), 0);
        if (n > 0)
            continue;
        if (n == 0)
            break; // the file got shorter meanwhile
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            fail(errno, path);
        // No kernel copy between these two: copy through a buffer.
        std::vector<char> buffer(1 << 20);
        while (in < size) {
            const ssize_t got = ::pread(from, buffer.data(), buffer.size(), in);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(errno, path);
            if (got == 0)
                return;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put =
                    ::pwrite(to, buffer.data() + done, static_cast<size_t>(got - done), out + done);
                if (put < 0 && errno == EINTR)
                    continue;
                if (put < 0)
                    fail(errno, path);
                done += put;
            }
            in += got;
            out += got;
        }
    }
}

// Named temporary files are hidden, and carry the process id so that a later save can tell
// those of a process that died from those of one still writing.
std::string tempName(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    // Short enough that the temporary name fits where the target's name fits.
    return folder + "/." + name.substr(0, 200) + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter++) + ".tmp";
}

// Removes the named temporary files that a killed save of this name left behind: ours, of a
// process that no longer exists.
void removeLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::string prefix(1, '.');
    prefix.append(name, 0, 200).push_back('.');
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view entry = item->d_name;
        if (entry.size() <= prefix.size() + 4 || entry.substr(0, prefix.size()) != prefix ||
            entry.substr(entry.size() - 4) != ".tmp")
            continue;
        const std::string middle(entry.substr(prefix.size(), entry.size() - prefix.size() - 4));
        char* end = nullptr;
        const long pid = std::strtol(middle.c_str(), &end, 10);
        if (pid <= 0 || end == middle.c_str() || *end != '.' || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), item->d_name, 0);
    }
    ::closedir(dir);
}

// The new content's file, in the target's folder, until it is renamed over the target.
class TempFile {
public:
    // Nothing when the folder takes no new file; `err` then says why.
    static std::optional<TempFile> create(const std::string& target, mode_t mode, TempFiles kind,
                                          int& err) {
        const std::string folder = folderOf(target);
        TempFile temp;
        if (kind == TempFiles::UnnamedWhereAvailable && ::access("/proc/self/fd", X_OK) == 0) {
            // An unnamed file vanishes with the process, however it ends.
            temp.m_fd = Fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
            if (temp.m_fd.valid())
                return temp;
            err = errno;
            if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
                return std::nullopt;
        }
        removeLeftovers(folder, nameOf(target));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = tempName(folder, nameOf(target));
            temp.m_fd = Fd(
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (temp.m_fd.valid()) {
                temp.m_path = path;
                return temp;
            }
            err = errno;
            if (err != EEXIST)
                break;
        }
        return std::nullopt;
    }

    TempFile(TempFile&& other) noexcept
        : m_fd(std::move(other.m_fd)), m_path(std::exchange(other.m_path, {})) {}
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    int fd() const { return m_fd.get(); }

    // Gives the file the owner, group, extended attributes (ACLs among them) and mode of `old`.
    // False when owner or group cannot be given: renaming would then change them.
    bool takeOver(int oldFd, const struct stat& old) {
        (void)!::fchown(fd(), old.st_uid, old.st_gid);
        struct stat now {};
        if (::fstat(fd(), &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid)
            return false;
        copyAttributes(oldFd);
        // Last, as changing the owner may clear the set-id bits.
        ::fchmod(fd(), old.st_mode & 07777);
        return true;
    }

    // Makes the complete file the target, in one step.
    void replace(const std::string& target) {
        if (::fsync(fd()) != 0)
            fail(errno, target);
        if (m_path.empty()) {
            // An unnamed file gets a name while it is still open, then takes the target's.
            const std::string path = tempName(folderOf(target), nameOf(target));
            const std::string self = "/proc/self/fd/" + std::to_string(fd());
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
                fail(errno, target);
            m_path = path;
        }
        if (m_fd.close() != 0 && errno != EINTR)
            fail(errno, target);
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            fail(errno, target);
        m_path.clear();
        syncFolder(folderOf(target));
    }

private:
    TempFile() = default;

    // Best effort: what cannot be copied (a trusted.* attribute, say) is left out.
    void copyAttributes(int oldFd) {
        ssize_t size = ::flistxattr(oldFd, nullptr, 0);
        if (size <= 0)
            return;
        std::vector<char> names(static_cast<std::size_t>(size));
        size = ::flistxattr(oldFd, names.data(), names.size());
        if (size <= 0)
            return;
        std::vector<char> value;
        for (const char* name = names.data(); name < names.data() + size;
             name += std::strlen(name) + 1) {
            const ssize_t length = ::fgetxattr(oldFd, name, nullptr, 0);
            if (length < 0)
                continue;
            value.resize(static_cast<std::size_t>(length));
            const ssize_t got = ::fgetxattr(oldFd, name, value.data(), value.size());
            if (got >= 0)
                ::fsetxattr(fd(), name, value.data(), static_cast<std::size_t>(got), 0);
        }
    }

    Fd m_fd;
    std::string m_path; // empty while the file has no name
};

// A copy of a file's old content while the file is written in place. It is named and synced, so
// it survives a killed or crashed save; it goes beside the file, else to the user's cache folder.
class Backup {
public:
    Backup(const std::string& target, int from, off_t size) {
        int firstError = 0;
        for (const std::string& folder : places(target)) {
            if (create(folder, nameOf(target)))
                break;
            if (!firstError)
                firstError = errno;
        }
        if (!m_fd.valid())
            fail(firstError, target);
        try {
            copyContent(from, m_fd.get(), size, target);
            if (::fsync(m_fd.get()) != 0)
                fail(errno, target);
        } catch (...) {
            ::unlink(m_path.c_str());
            throw;
        }
        syncFolder(folderOf(m_path));
    }
    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    const std::string& path() const { return m_path; }
    int fd() const { return m_fd.get(); }
    void remove() { ::unlink(m_path.c_str()); }

private:
    static std::vector<std::string> places(const std::string& target) {
        std::vector<std::string> folders{folderOf(target)};
        if (const std::string cache = cacheFolderFromEnvironment(); !cache.empty()) {
            ::mkdir(folderOf(cache).c_str(), 0700);
            folders.push_back(cache);
            ::mkdir(cache.c_str(), 0700);
        }
        return folders;
    }

    bool create(const std::string& folder, const std::string& name) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = folder + "/" + name + ".vantrel-backup";
            if (attempt > 0)
                m_path.append(1, '-').append(std::to_string(attempt + 1));
            m_fd = Fd(
                ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (m_fd.valid())
                return true;
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    Fd m_fd;
    std::string m_path;
};

using Writer = std::function<void(int fd)>;

void writeInPlace(const std::string& target, Fd& file, const struct stat& old,
                  const Writer& write) {
    const Fd reading(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!reading.valid())
        fail(errno, target);
    Backup backup(target, reading.get(), old.st_size);
    try {
        if (::lseek(file.get(), 0, SEEK_SET) != 0)
            fail(errno, target);
        write(file.get());
        const off_t size = ::lseek(file.get(), 0, SEEK_CUR);
        if (size < 0 || ::ftruncate(file.get(), size) != 0)
            fail(errno, target);
        syncAndClose(file, target);
    } catch (const IoError& error) {
        // Put the old content back; where even that fails, the user must learn where it is.
        try {
            const Fd restore(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
            if (!restore.valid())
                fail(errno, target);
            copyContent(backup.fd(), restore.get(), old.st_size, target);
            if (::ftruncate(restore.get(), old.st_size) != 0 || ::fsync(restore.get()) != 0)
                fail(errno, target);
        } catch (const IoError&) {
            throw error.withNote(". The old content is kept in " + backup.path());
        }
        backup.remove();
        throw;
    }
    backup.remove();
}

// Opens what stands under the name for writing, without waiting on it, and makes sure it is
// still of the kind that was found there.
Fd openForWriting(const std::string& target, bool (*isKind)(mode_t), struct stat& st) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        fail(errno, target);
    if (::fstat(fd.get(), &st) != 0)
        fail(errno, target);
    if (!isKind(st.st_mode))
        fail(EACCES, target);
    return fd;
}

bool isCharacterDevice(mode_t mode) {
    return S_ISCHR(mode);
}

bool isRegularFile(mode_t mode) {
    return S_ISREG(mode);
}

void writeDevice(const std::string& target, const Writer& write) {
    struct stat st {};
    Fd device = openForWriting(target, isCharacterDevice, st);
    ::fcntl(device.get(), F_SETFL, ::fcntl(device.get(), F_GETFL) & ~O_NONBLOCK);
    write(device.get());
    if (device.close() != 0 && errno != EINTR)
        fail(errno, target);
}

void writeNewFile(const std::string& target, const Writer& write, TempFiles kind, mode_t mode) {
    int err = 0;
    std::optional<TempFile> temp = TempFile::create(target, mode, kind, err);
    if (!temp)
        fail(err, target);
    write(temp->fd());
    temp->replace(target);
}

void writeRegularFile(const std::string& target, const Writer& write, TempFiles kind) {
    struct stat old {};
    Fd file = openForWriting(target, isRegularFile, old);

    if (old.st_nlink > 1)
        return writeInPlace(target, file, old, write);
    // Private until it has taken over the old file's mode.
    int err = 0;
    std::optional<TempFile> temp = TempFile::create(target, 0600, kind, err);
    if (!temp) {
        if (err == EACCES || err == EPERM)
            return writeInPlace(target, file, old, write);
        fail(err, target);
    }
    if (!temp->takeOver(file.get(), old)) {
        temp.reset();
        return writeInPlace(target, file, old, write);
    }
    write(temp->fd());
    temp->replace(target);
}

} // namespace

void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

void saveFile(const std::string& fileName, const Writer& write, TempFiles kind,
              mode_t newFileMode) {
    ignoreFileSizeSignal();
    const std::string target = resolveLinks(fileName);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            fail(errno, target);
        return writeNewFile(target, write, kind, newFileMode);
    }
    if (S_ISDIR(st.st_mode))
        fail(EISDIR, target);
    if (S_ISCHR(st.st_mode))
        return writeDevice(target, write);
    if (!S_ISREG(st.st_mode))
        fail(EACCES, target);
    writeRegularFile(target, write, kind);
}

bool nameIsTaken(const std::string& fileName) {
    struct stat st {};
    return ::lstat(fileName.c_str(), &st) == 0;
}

void writeAll(int fd, std::string_view bytes, const std::string& fileName) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            throw IoError::fromErrno(put < 0 ? errno : ENOSPC, fileName);
        done += static_cast<std::size_t>(put);
    }
}
