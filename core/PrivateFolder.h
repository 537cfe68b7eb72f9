#pragma once

#include "core/FileDescriptor.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether a file seen by stat is one of those a private folder makes: a regular file of the
// user's own with no other name, so that nothing written to it or read from it reaches another
// file.
bool isOurFile(const struct stat& status);

// A folder of the program's own that nobody else may enter (the recovery copies, the cache),
// opened once and used only through that descriptor: no name in it is ever followed as a link,
// and a folder swapped for another meanwhile changes nothing. Of what stands in it only our
// files (isOurFile) are read, replaced or removed; anything else, whoever put it there, is left
// as it is.
class PrivateFolder {
public:
    enum class WhenForeign {
        // What stands under the name stays, and nothing is written.
        LeaveAlone,
        // A new file takes the name; what stood there loses only that name.
        TakeTheName,
    };

    // The folder at `path` when it is one of the user's own, not a link, that nobody else may
    // enter; nothing otherwise, with errno saying why (EACCES for a folder that is not one).
    // Makes and changes nothing.
    static std::optional<PrivateFolder> open(const std::string& path);
    // The same, after making the folder and the folders above it that are missing and closing a
    // folder of the user's own to others (preparePrivateFolder).
    static std::optional<PrivateFolder> prepare(const std::string& path);

    const std::string& path() const { return m_path; }
    std::string pathOf(std::string_view name) const { return m_path + '/' + std::string(name); }

    // What stat says of our file under `name`, seen without following a link; nothing when no
    // file of ours stands there.
    std::optional<struct stat> ourFile(std::string_view name) const;
    // Whether something that is not our file stands under `name`: a link, a folder, a FIFO,
    // another user's file, a file with another name.
    bool holdsForeign(std::string_view name) const;
    // Our file under `name`, open for reading, when it holds at most `longest` bytes; `status`
    // gets what fstat says of it. An invalid descriptor, with errno set, otherwise: EACCES for
    // what is not our file, EFBIG for one too long.
    Fd openOurFile(std::string_view name, struct stat& status,
                   off_t longest = std::numeric_limits<off_t>::max()) const;

    // Gives `name` new content: a new file of the user's alone (0600 less the umask), written by
    // `write` from its start, synced and renamed over the name, so that a write that fails or is
    // killed leaves what stood there before. Temporary files that processes no longer running
    // left behind are removed first. Returns false, having written nothing, when something that
    // is not our file stands under the name and `whenForeign` leaves it alone. Raises IoError.
    bool replace(std::string_view name, const std::function<void(int fd)>& write,
                 WhenForeign whenForeign) const;
    // Removes our file under `name`; anything else stays.
    void remove(std::string_view name) const;
    // The names in the folder, whatever stands under them.
    std::vector<std::string> names() const;

private:
    PrivateFolder(std::string path, Fd fd) : m_path(std::move(path)), m_fd(std::move(fd)) {}

    void removeLeftovers() const;

    std::string m_path;
    Fd m_fd;
};
