#pragma once

#include <QString>
#include <mpv/client.h>
#include <mpv/render.h>

// libmpv's functions, looked up the first time something is played. Linking libmpv would load
// some two hundred libraries (FFmpeg with its codecs, Lua, libass, ...) at every start of the
// program and delay its window by a quarter of a second, media file or not.
struct MpvLibrary {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;

    // The library, loaded on the first call; nullptr when it cannot be loaded or is of another
    // major version than the headers we were built with, with the reason in loadError().
    static const MpvLibrary* get();
    static QString loadError();
};
