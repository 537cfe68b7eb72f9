/*
 * Keeps recovery copies in one private folder, each as NAME.srt with the entries and NAME.info
 * with notes about them. write() puts the copy in place first and then the notes, which carry the
 * copy's stamp; copyNamed() uses notes only when that stamp fits the copy, and otherwise reads the
 * copy itself. copies() and prune() both go through listed(), which sorts the newest first. Each
 * operation opens the folder afresh and none of them makes it, so prepare() has to come before the
 * first write().
 */
#include "core/RecoveryFolder.h"

#include "core/Errors.h"
#include "core/FileDescriptor.h"
#include "core/RecoveryCopyFile.h"
#include "core/SafeSave.h"
#include "core/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

// Notes are a few lines; anything longer is no notes of ours.
constexpr off_t kLongestNotes = 64 * 1024;

// Notes hold one key=value a line, so a line end inside a value would cut it short. The backslash
// is doubled so that a backslash and an n in the text do not come back as a line end. An equals
// sign needs no escape, as notesOf() splits at the first one.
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
        // A lone backslash at the very end has nothing to escape and is kept.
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
    // The nanoseconds are not padded with zeros: 120 bytes changed at 50 s and 7 ns give "120
    // 50.7". That is enough because stamps are only compared whole, never read as numbers.
    return std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec);
}

constexpr auto kLeaveAlone = PrivateFolder::WhenForeign::LeaveAlone;
// Fresh names tried for a copy whose names are taken by what is not ours, more than any folder
// of the user's own would hold.
constexpr int kFreshNames = 100;

using Notes = std::map<std::string, std::string>;

// What the notes beside the copy say, when they are ours and were written for the copy as it
// stands; none otherwise.
std::optional<Notes> notesOf(const PrivateFolder& folder, const std::string& name,
                             const struct stat& copy) {
    struct stat status {};
    const Fd fd = folder.openOurFile(name + ".info", status, kLongestNotes);
    if (!fd.valid())
        return std::nullopt;
    // openOurFile() has refused anything above kLongestNotes, so the size from stat is small
    // enough to allocate.
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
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
    Notes notes;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + at, end - at);
        // A line without an equals sign is passed over, and of two lines with the same key the
        // later one counts.
        if (const auto equals = line.find('='); equals != std::string_view::npos)
            notes[std::string(line.substr(0, equals))] = unescaped(line.substr(equals + 1));
        at = end + 1;
    }
    // Notes without a "copy" line fail here too, since a stamp always has digits in it.
    if (notes["copy"] != stamp(copy))
        return std::nullopt;
    return notes;
}

} // namespace

// A variable that is unset or not an absolute path is passed over: with no usable `stateHome`, a
// `home` of "/home/u" gives the folder under "/home/u/.local/state". When neither will do, the
// result is empty, a path PrivateFolder::open() refuses.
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

// The local time goes down to the second only; the process id keeps two running programs apart,
// and the counter two names made within the same second.
std::string RecoveryFolder::newName(std::int64_t now) {
    const std::time_t time = static_cast<std::time_t>(now);
    std::tm local{};
    ::localtime_r(&time, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return std::string(when) + '-' + std::to_string(::getpid()) + '-' + std::to_string(++m_written);
}

std::optional<std::string> RecoveryFolder::write(const std::string& name, const EntryList& list,
                                                 std::uint64_t version, const TextCharset& charset,
                                                 const std::string& source) {
    const std::optional<PrivateFolder> folder = PrivateFolder::open(m_path);
    if (!folder)
        throw IoError::fromErrno(errno, m_path);
    int entries = 0;
    std::string firstLine;
    // The count and the first line are taken in one read and only at `version`, so that the notes
    // describe the same list as the copy. The text is copied out, still in the list's own
    // character set.
    const bool unchanged = list.read([&](const EntryList::Entries& all, std::uint64_t now) {
        if (now != version)
            return false;
        entries = static_cast<int>(all.size());
        if (!all.empty())
            firstLine = all[0].firstLine.view();
        return true;
    });
    if (!unchanged)
        return std::nullopt;
    // What stands under a name of the list's copy and is not ours stays; the user still gets a
    // copy.
    std::string chosen = name;
    // Both names must be free, or the notes could not stand beside their copy. A name that cannot
    // be looked at counts as taken. After kFreshNames new names have failed as well, the error
    // names the copy first asked for.
    for (int tried = 0;
         folder->holdsForeign(chosen + ".srt") || folder->holdsForeign(chosen + ".info"); ++tried) {
        if (tried == kFreshNames)
            throw IoError::fromErrno(EEXIST, copyFile(name));
        chosen = newName(std::time(nullptr));
    }
    const std::string copy = chosen + ".srt";
    const auto replaceOrFail = [&](const std::string& file,
                                   const std::function<void(int fd)>& writeFile) {
        // Something foreign may have taken the name since the loop above looked; replace() then
        // writes nothing, and that is an error here.
        if (!folder->replace(file, writeFile, kLeaveAlone))
            throw IoError::fromErrno(EEXIST, folder->pathOf(file));
    };
    if (!writeRecoveryCopyWhileUnchanged(
            list, version, charset, folder->pathOf(copy),
            [&](const std::function<void(int fd)>& writeCopy) { replaceOrFail(copy, writeCopy); }))
        return std::nullopt;
    // The stamp needs the size and time of the finished file, so it is taken after the copy has
    // its name and before the notes are written.
    const std::optional<struct stat> written = folder->ourFile(copy);
    if (!written)
        throw IoError::fromErrno(EACCES, folder->pathOf(copy));
    const std::string notes = "copy=" + stamp(*written) + "\nentries=" + std::to_string(entries) +
                              "\nfirst=" + escaped(charset.toUtf8(firstLine)) +
                              "\nsource=" + escaped(source) +
                              "\ncharset=" + escaped(charset.name()) + '\n';
    const std::string notesFile = chosen + ".info";
    replaceOrFail(notesFile, [&](int fd) { writeAll(fd, notes, folder->pathOf(notesFile)); });
    // The copy under the old name goes only once the new one and its notes are complete, so a
    // failure before this keeps it. The caller has to go on with the returned name, which is where
    // the copy now stands.
    if (chosen != name) {
        folder->remove(name + ".srt");
        folder->remove(name + ".info");
    }
    return chosen;
}

void RecoveryFolder::remove(const std::string& name) const {
    // A folder that cannot be opened is passed over in silence. The copy goes before its notes: if
    // only the first is removed, the notes left behind are not listed, as listed() looks for
    // copies.
    if (const std::optional<PrivateFolder> folder = PrivateFolder::open(m_path)) {
        folder->remove(name + ".srt");
        folder->remove(name + ".info");
    }
}

Fd RecoveryFolder::openCopy(const std::string& name) const {
    const std::optional<PrivateFolder> folder = PrivateFolder::open(m_path);
    if (!folder)
        throw IoError::fromErrno(errno, copyFile(name));
    struct stat status {};
    Fd fd = folder->openOurFile(name + ".srt", status);
    if (!fd.valid())
        throw IoError::fromErrno(errno, copyFile(name));
    // The descriptor stays good after `folder` is closed, and it stands at the start of the file,
    // as readRecoveryCopy() needs.
    return fd;
}

std::optional<RecoveryCopy> RecoveryFolder::copyNamed(const PrivateFolder& folder,
                                                      const std::string& name,
                                                      bool withNotes) const {
    const std::string copy = name + ".srt";
    const std::optional<struct stat> status = folder.ourFile(copy);
    if (!status)
        return std::nullopt;
    RecoveryCopy found;
    found.name = name;
    found.writtenAt = status->st_mtim.tv_sec;
    found.writtenAtNanoseconds =
        static_cast<std::int64_t>(status->st_mtim.tv_sec) * 1'000'000'000 + status->st_mtim.tv_nsec;
    // For prune() the times are enough; the other fields keep their initial values.
    if (!withNotes)
        return found;
    if (std::optional<Notes> notes = notesOf(folder, name, *status)) {
        // A count that is no number becomes 0.
        found.entries = std::atoi((*notes)["entries"].c_str());
        found.firstLine = (*notes)["first"];
        found.source = (*notes)["source"];
        found.charset = (*notes)["charset"];
        return found;
    }
    // Killed between the copy and its notes, or notes that are not ours: the copy itself says
    // what it holds, and nothing says where it came from.
    struct stat opened {};
    const Fd fd = folder.openOurFile(copy, opened);
    if (!fd.valid())
        return std::nullopt;
    EntryList list;
    TextCharset charset = TextCharset::utf8();
    try {
        readRecoveryCopy(fd.get(), folder.pathOf(copy), list, charset, "");
    } catch (const UserError&) {
        // what could be read still counts
    }
    // For a damaged copy this is the number of entries before the damage. Reading has also set
    // `charset`, which the first line needs to be turned into UTF-8.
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
    const std::optional<PrivateFolder> folder = PrivateFolder::open(m_path);
    if (!folder)
        return found;
    for (const std::string& file : folder->names()) {
        // Leaves out the notes, temporary files and a file called just ".srt", which would give an
        // empty name.
        if (file.size() <= 4 || !file.ends_with(".srt"))
            continue;
        if (std::optional<RecoveryCopy> copy =
                copyNamed(*folder, file.substr(0, file.size() - 4), withNotes))
            found.push_back(std::move(*copy));
    }
    // Newest first, which prune() relies on. Copies with equal times are ordered by name, so the
    // order does not depend on how the folder lists them.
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
    // The first kKeptNewest copies stay whatever their age, and with no more than that nothing is
    // removed.
    for (std::size_t i = kKeptNewest; i < all.size(); ++i) {
        // Of the rest, only those older than kKeptSeconds go. If that were 300 and `now` 1000, a
        // copy written at 700 would stay and one written at 699 would be removed.
        if (all[i].writtenAt < now - kKeptSeconds)
            remove(all[i].name);
    }
}
