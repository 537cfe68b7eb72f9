#pragma once

#include "media/MediaModuleLoader.h"

// The media module of this build, opened from the folder the build puts it in, so that Import and
// the analysis of videos run in the windows under test as they do in the program.
inline MediaModuleLoader& builtMediaModule() {
    static MediaModuleLoader loader({VANTREL_MEDIA_MODULE_DIR});
    return loader;
}
