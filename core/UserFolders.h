#pragma once

#include <string>

// $XDG_CACHE_HOME/vantrel, or ~/.cache/vantrel; empty when neither variable holds an absolute
// folder. What can be made again lives there: the timeline's readings of a video, the backup
// copies of a save that writes in place.
std::string cacheFolderFromEnvironment();

// $XDG_DATA_HOME/vantrel, or ~/.local/share/vantrel; empty when neither variable holds an
// absolute folder. What the user made and keeps lives there: the personal word list.
std::string dataFolderFromEnvironment();

// Makes the folder and the folders above it that are missing, the new ones the user's alone.
// False when the folder is a link, nobody's but the user's, or cannot be made; true once it is a
// folder of the user's own that nobody else may enter.
bool preparePrivateFolder(const std::string& path);
