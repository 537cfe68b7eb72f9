#pragma once

#include <string>

// $XDG_CACHE_HOME/vantrel, or ~/.cache/vantrel; empty when neither variable holds an absolute
// folder. What can be made again lives there: the timeline's readings of a video, the backup
// copies of a save that writes in place.
std::string cacheFolderFromEnvironment();
