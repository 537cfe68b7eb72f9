#include "playback/MpvLibrary.h"

#include "playback/MediaPlayer.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libmpv's sound outputs print straight to the terminal through PipeWire's log and alsa-lib's
// error handler whenever they find no sound device, although playback goes on without sound.
// Both libraries come in with libmpv, so they are quietened once it is loaded and before any
// output opens. PIPEWIRE_DEBUG, when set, still decides PipeWire's level.
void quietenSoundLibraries() {
    if (void* pipewire = ::dlopen("libpipewire-0.3.so.0", RTLD_NOW | RTLD_NOLOAD);
        pipewire && !std::getenv("PIPEWIRE_DEBUG")) {
        if (auto setLevel = reinterpret_cast<void (*)(int)>(::dlsym(pipewire, "pw_log_set_level")))
            setLevel(0);
    }
    if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (auto setHandler =
                reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
            setHandler(&ignoreAlsaError);
    }
}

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
    quietenSoundLibraries();
    return library;
}

} // namespace

const MpvLibrary& MpvLibrary::get() {
    static const MpvLibrary library = load();
    return library;
}
