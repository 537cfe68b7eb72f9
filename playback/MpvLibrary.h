#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

// The libmpv functions the player uses, looked up at run time. libmpv pulls in over two hundred
// shared libraries; loading them takes longer than building and showing the whole window, so
// the program does not link it and loads it on a worker thread instead.
#define VANTREL_MPV_FUNCTIONS(X)                                                                   \
    X(mpv_command)                                                                                 \
    X(mpv_command_async)                                                                           \
    X(mpv_create)                                                                                  \
    X(mpv_error_string)                                                                            \
    X(mpv_get_property)                                                                            \
    X(mpv_initialize)                                                                              \
    X(mpv_observe_property)                                                                        \
    X(mpv_render_context_create)                                                                   \
    X(mpv_render_context_free)                                                                     \
    X(mpv_render_context_render)                                                                   \
    X(mpv_render_context_set_update_callback)                                                      \
    X(mpv_render_context_update)                                                                   \
    X(mpv_set_option_string)                                                                       \
    X(mpv_set_property)                                                                            \
    X(mpv_set_wakeup_callback)                                                                     \
    X(mpv_terminate_destroy)                                                                       \
    X(mpv_wait_event)

struct MpvLibrary {
#define VANTREL_MPV_MEMBER(name) decltype(&::name) name = nullptr;
    VANTREL_MPV_FUNCTIONS(VANTREL_MPV_MEMBER)
#undef VANTREL_MPV_MEMBER

    // Loads the library on the first call, from any thread; later calls wait for that one.
    // Raises PlayerError when it cannot be loaded.
    static const MpvLibrary& get();
};
