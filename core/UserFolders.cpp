#include "core/UserFolders.h"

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
