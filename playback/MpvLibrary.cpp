#include "MpvLibrary.h"

#include "MediaPlayer.h"

#include <dlfcn.h>

#include <string>

namespace {

MpvLibrary load() {
    // The library's major version follows the client API's.
    const std::string name = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw PlayerError("The video player library could not be loaded: " +
                          std::string(::dlerror()));
    MpvLibrary library;
    // Kept loaded for the rest of the run.
#define VANTREL_MPV_LOOKUP(function)                                                               \
    library.function = reinterpret_cast<decltype(library.function)>(::dlsym(handle, #function));   \
    if (!library.function)                                                                         \
        throw PlayerError("The video player library lacks " #function);
    VANTREL_MPV_FUNCTIONS(VANTREL_MPV_LOOKUP)
#undef VANTREL_MPV_LOOKUP
    return library;
}

} // namespace

const MpvLibrary& MpvLibrary::get() {
    static const MpvLibrary library = load();
    return library;
}
