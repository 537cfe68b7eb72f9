/*
 * Keeps a list of words in memory, backed by a file with one word to a line. The constructor loads
 * the file, and each added word rewrites it whole through a temporary file and a rename. The file
 * is written before the word joins the list, so a failed write leaves the list as it was. An empty
 * file name keeps the words in memory only.
 */
#include "core/PersonalWords.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/SafeSave.h"
#include "core/UserFolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace {

// A list of words that is larger than this is none of ours.
constexpr off_t kLongestList = 16 << 20;

std::string readList(const std::string& fileName) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the checks below then ask
    // the open descriptor, not the name, so they hold for the very file that is read.
    const Fd fd(::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || st.st_size > kLongestList)
        return {};
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    text.resize(done);
    return text;
}

// Writes `text` to a new file beside `fileName` and renames it over the name.
void replaceFile(const std::string& fileName, const std::string& text) {
    static std::atomic<int> written{0};
    // The process id and the counter keep savers apart, in other processes and in other threads of
    // this one.
    const std::string temporary =
        fileName + ".new-" + std::to_string(::getpid()) + '-' + std::to_string(++written);
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid())
        throw IoError::fromErrno(errno, fileName);
    try {
        writeAll(fd.get(), text, fileName);
        // The bytes must reach the disk before the rename, or a crash could leave the name on an
        // incomplete file.
        if (::fsync(fd.get()) != 0 || fd.close() != 0)
            throw IoError::fromErrno(errno, fileName);
        if (::rename(temporary.c_str(), fileName.c_str()) != 0)
            throw IoError::fromErrno(errno, fileName);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Syncs the rename itself; a failure here is passed over, as the new file already stands under
    // the name.
    const Fd folder(::open(folderOf(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid())
        ::fsync(folder.get());
}

} // namespace

PersonalWords::PersonalWords(std::string fileName) : m_fileName(std::move(fileName)) {
    if (m_fileName.empty())
        return;
    const std::string text = readList(m_fileName);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        if (!word.empty() && word.back() == '\r')
            word.pop_back();
        if (!word.empty() && !contains(word))
            m_words.push_back(std::move(word));
        start = end + 1;
    }
}

bool PersonalWords::contains(std::string_view word) const {
    return std::find(m_words.begin(), m_words.end(), word) != m_words.end();
}

void PersonalWords::add(std::string_view word) {
    // A line feed inside a word would make it two words at the next load.
    if (word.empty() || contains(word) || word.find('\n') != std::string_view::npos)
        return;
    if (!m_fileName.empty())
        write(word);
    m_words.emplace_back(word);
}

void PersonalWords::write(std::string_view added) const {
    if (!preparePrivateFolder(folderOf(m_fileName)))
        throw IoError::fromErrno(EACCES, m_fileName);
    std::string text;
    for (const std::string& known : m_words)
        text += known + '\n';
    text += std::string(added) + '\n';
    replaceFile(m_fileName, text);
}
