/*
 * Picks the program's per-user folders from the environment and makes such a folder private. The
 * lookups only build a path and create nothing, so an empty result has to be handled before use;
 * preparePrivateFolder refuses it.
 */
#include "core/UserFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

std::string cacheFolderFromEnvironment() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/vantrel";
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/vantrel";
    return {};
}

std::string dataFolderFromEnvironment() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/vantrel";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/vantrel";
    return {};
}

bool preparePrivateFolder(const std::string& path) {
    if (path.empty() || path[0] != '/')
        return false;
    // For "/a/b" this makes "/a", then "/a/b": the last search finds no slash, and substr up to
    // npos takes the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // The folder itself, not a link to one, and nobody else's.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // Only group and other bits matter here: 0755 is cut to 0700, while 0500 stays.
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}
