#include "core/RecoveryFolder.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/RecoveryCopyFile.h"
#include "core/SafeSave.h"
#include "core/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

namespace {

constexpr mode_t kPrivateFile = 0600;
// Notes are a few lines; anything longer is no notes of ours.
constexpr off_t kLongestNotes = 64 * 1024;

std::string escaped(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The copy's size and time of change, which its notes repeat so that notes left over from an
// older copy are known as such.
std::string stamp(const struct stat& st) {
    return std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec);
}

// A regular file of the user's own, seen without following a link.
bool ownFile(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void writeText(const std::string& fileName, const std::string& text) {
    saveFile(
        fileName, [&](int fd) { writeAll(fd, text, fileName); }, TempFiles::UnnamedWhereAvailable,
        kPrivateFile);
}

std::optional<std::string> readText(const std::string& fileName) {
    const Fd fd(::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > kLongestNotes)
        return std::nullopt;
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

} // namespace

std::string RecoveryFolder::location(const char* stateHome, const char* home) {
    if (stateHome && stateHome[0] == '/')
        return std::string(stateHome) + "/vantrel/recovery";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/vantrel/recovery";
    return {};
}

std::string RecoveryFolder::locationFromEnvironment() {
    return location(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
}

bool RecoveryFolder::prepare() const {
    return preparePrivateFolder(m_path);
}

std::string RecoveryFolder::newName(std::int64_t now) {
    const std::time_t time = static_cast<std::time_t>(now);
    std::tm local{};
    ::localtime_r(&time, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return std::string(when) + '-' + std::to_string(::getpid()) + '-' + std::to_string(++m_written);
}

bool RecoveryFolder::write(const std::string& name, const EntryList& list, std::uint64_t version,
                           const TextCharset& charset, const std::string& source) const {
    int entries = 0;
    std::string firstLine;
    const bool unchanged = list.read([&](const EntryList::Entries& all, std::uint64_t now) {
        if (now != version)
            return false;
        entries = static_cast<int>(all.size());
        if (!all.empty())
            firstLine = all[0].firstLine.view();
        return true;
    });
    if (!unchanged)
        return false;
    const std::string copy = copyFile(name);
    if (!writeRecoveryCopyWhileUnchanged(
            list, version, charset, copy, [&](const std::function<void(int fd)>& writeCopy) {
                saveFile(copy, writeCopy, TempFiles::UnnamedWhereAvailable, kPrivateFile);
            }))
        return false;
    struct stat st {};
    if (!ownFile(copy, st))
        throw IoError::fromErrno(EACCES, copy);
    writeText(m_path + '/' + name + ".info",
              "copy=" + stamp(st) + "\nentries=" + std::to_string(entries) +
                  "\nfirst=" + escaped(charset.toUtf8(firstLine)) + "\nsource=" + escaped(source) +
                  "\ncharset=" + escaped(charset.name()) + '\n');
    return true;
}

void RecoveryFolder::remove(const std::string& name) const {
    ::unlink(copyFile(name).c_str());
    ::unlink((m_path + '/' + name + ".info").c_str());
}

std::optional<RecoveryCopy> RecoveryFolder::copyNamed(const std::string& name,
                                                      bool withNotes) const {
    const std::string copy = copyFile(name);
    struct stat st {};
    if (!ownFile(copy, st))
        return std::nullopt;
    RecoveryCopy found;
    found.name = name;
    found.writtenAt = st.st_mtim.tv_sec;
    found.writtenAtNanoseconds =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    if (!withNotes)
        return found;
    std::map<std::string, std::string> notes;
    if (const std::optional<std::string> text = readText(m_path + '/' + name + ".info")) {
        std::size_t at = 0;
        while (at < text->size()) {
            std::size_t end = text->find('\n', at);
            if (end == std::string::npos)
                end = text->size();
            const std::string_view line(text->data() + at, end - at);
            if (const auto equals = line.find('='); equals != std::string_view::npos)
                notes[std::string(line.substr(0, equals))] = unescaped(line.substr(equals + 1));
            at = end + 1;
        }
    }
    found.source = notes["source"];
    found.charset = notes["charset"];
    if (notes["copy"] == stamp(st)) {
        found.entries = std::atoi(notes["entries"].c_str());
        found.firstLine = notes["first"];
        return found;
    }
    // Killed between the copy and its notes: the copy itself says what it holds.
    EntryList list;
    TextCharset charset = TextCharset::utf8();
    try {
        readRecoveryCopy(copy, list, charset, found.charset);
    } catch (const UserError&) {
        // what could be read still counts
    }
    found.entries = list.count();
    if (list.count() > 0)
        found.firstLine = charset.toUtf8(list.at(0).firstLine.view());
    found.charset = charset.name();
    return found;
}

std::vector<RecoveryCopy> RecoveryFolder::copies() const {
    return listed(true);
}

std::vector<RecoveryCopy> RecoveryFolder::listed(bool withNotes) const {
    std::vector<RecoveryCopy> found;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(m_path.c_str()), ::closedir);
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view file = entry->d_name;
        if (file.size() <= 4 || !file.ends_with(".srt"))
            continue;
        if (std::optional<RecoveryCopy> copy =
                copyNamed(std::string(file.substr(0, file.size() - 4)), withNotes))
            found.push_back(std::move(*copy));
    }
    std::sort(found.begin(), found.end(), [](const RecoveryCopy& a, const RecoveryCopy& b) {
        return a.writtenAtNanoseconds != b.writtenAtNanoseconds
                   ? a.writtenAtNanoseconds > b.writtenAtNanoseconds
                   : a.name > b.name;
    });
    return found;
}

void RecoveryFolder::prune(std::int64_t now) const {
    // Only the times decide, so no notes are read, nor a copy whose notes are stale.
    const std::vector<RecoveryCopy> all = listed(false);
    for (std::size_t i = kKeptNewest; i < all.size(); ++i) {
        if (all[i].writtenAt < now - kKeptSeconds)
            remove(all[i].name);
    }
}
