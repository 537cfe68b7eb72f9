#include "SubtitleWriter.h"

#include "Errors.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a save really replaces: a symbolic link keeps pointing where it did.
std::string resolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            throw IoError::fromErrno(errno, path);
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    throw IoError::fromErrno(ELOOP, path);
}

class TempFile {
public:
    explicit TempFile(const std::string& target) {
        static std::atomic<unsigned> counter{0};
        const std::string folder = folderOf(target);
        const auto slash = target.find_last_of('/');
        // Short enough that the temporary name fits where the target's name fits.
        const std::string base =
            (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = folder + "/." + base + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter++) + ".tmp";
            // 0666 lets the umask decide, as for any new file.
            m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0)
                return;
            if (errno != EEXIST)
                break;
        }
        const int err = errno;
        m_path.clear();
        throw IoError::fromErrno(err, target);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void keep() { m_path.clear(); }

private:
    std::string m_path;
    int m_fd = -1;
};

class OutputBuffer {
public:
    OutputBuffer(int fd, const std::string& target) : m_fd(fd), m_target(target) {
        m_buffer.reserve(kBufferSize);
    }

    std::string& text() { return m_buffer; }

    void flushIfFull() {
        if (m_buffer.size() >= kBufferSize - 4096)
            flush();
    }

    void flush() {
        std::size_t done = 0;
        while (done < m_buffer.size()) {
            const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw IoError::fromErrno(errno, m_target);
            }
            done += static_cast<std::size_t>(n);
        }
        m_buffer.clear();
    }

private:
    int m_fd;
    const std::string& m_target;
    std::string m_buffer;
};

void writeBlocks(const TEntryList& list, OutputBuffer& out) {
    std::string& text = out.text();
    long long number = 0;
    for (const Ttablazatelem& entry : list) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, ++number).ptr;
        text.append(digits, end);
        text += "\r\n";
        AppendDigitsText(text, entry.StartTime);
        text += " --> ";
        AppendDigitsText(text, entry.FinishTime);
        text += "\r\n";
        text += entry.Text.view();
        text += "\r\n";
        if (!entry.Text2.empty()) {
            text += entry.Text2.view();
            text += "\r\n";
        }
        text += "\r\n";
        out.flushIfFull();
    }
    out.flush();
}

} // namespace

void kiir(const TEntryList& list, const std::string& fileName) {
    const std::string target = resolveLinks(fileName);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode))
            throw IoError::fromErrno(EISDIR, target);
        // Replacing by rename would get past a write-protected file; refuse as writing it would.
        if (::access(target.c_str(), W_OK) != 0)
            throw IoError::fromErrno(errno, target);
    }

    TempFile temp(target);
    if (exists && ::fchmod(temp.fd(), old.st_mode & 07777) != 0)
        throw IoError::fromErrno(errno, target);

    OutputBuffer out(temp.fd(), target);
    writeBlocks(list, out);

    if (::fsync(temp.fd()) != 0 || temp.close() != 0)
        throw IoError::fromErrno(errno, target);
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        throw IoError::fromErrno(errno, target);
    temp.keep();

    // Make the rename itself survive a power cut.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
