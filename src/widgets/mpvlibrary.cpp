/*
 * Loads libmpv at run time with dlopen and fills an MpvLibrary table with its functions on first
 * use. The result is kept in a function-local static, so loading is tried once per process. get()
 * returns the table only if every function resolved and the library's major API version matches
 * the headers'; otherwise it returns null, and loadError gives the reason.
 */
#include "widgets/mpvlibrary.h"

#include <dlfcn.h>

namespace {

struct LoadedLibrary {
    MpvLibrary functions;
    bool loaded = false;
    QString error;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function, QString& error) {
    // dlsym gives a void pointer, cast here to the member's exact function type.
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        error = QStringLiteral("libmpv has no %1").arg(QLatin1String(name));
    return function != nullptr;
}

LoadedLibrary loadLibrary() {
    LoadedLibrary result;
    // The soname of the client API's major version the headers describe.
    const QByteArray soname = "libmpv.so." + QByteArray::number(MPV_CLIENT_API_VERSION >> 16);
    // RTLD_NOW resolves every symbol at load, so missing ones fail here rather than at a later
    // call; RTLD_LOCAL keeps them from other libraries.
    void* library = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        result.error = QString::fromLocal8Bit(dlerror());
        return result;
    }
    MpvLibrary& f = result.functions;
    QString& error = result.error;
    decltype(&::mpv_client_api_version) version = nullptr;
    // && stops at the first missing function, so error names only that one and later members stay
    // null.
    const bool complete =
        resolve(library, "mpv_client_api_version", version, error) &&
        resolve(library, "mpv_create", f.create, error) &&
        resolve(library, "mpv_initialize", f.initialize, error) &&
        resolve(library, "mpv_set_option_string", f.set_option_string, error) &&
        resolve(library, "mpv_request_log_messages", f.request_log_messages, error) &&
        resolve(library, "mpv_set_wakeup_callback", f.set_wakeup_callback, error) &&
        resolve(library, "mpv_terminate_destroy", f.terminate_destroy, error) &&
        resolve(library, "mpv_wait_event", f.wait_event, error) &&
        resolve(library, "mpv_error_string", f.error_string, error) &&
        resolve(library, "mpv_command_async", f.command_async, error) &&
        resolve(library, "mpv_set_property_async", f.set_property_async, error) &&
        resolve(library, "mpv_observe_property", f.observe_property, error) &&
        resolve(library, "mpv_render_context_create", f.render_context_create, error) &&
        resolve(library, "mpv_render_context_free", f.render_context_free, error) &&
        resolve(library, "mpv_render_context_render", f.render_context_render, error) &&
        resolve(library, "mpv_render_context_set_update_callback",
                f.render_context_set_update_callback, error) &&
        resolve(library, "mpv_render_context_update", f.render_context_update, error);
    // Checked only when complete, as version is null if its lookup failed.
    if (complete && (version() >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        error = QStringLiteral("%1 is of client API %2, not %3")
                    .arg(QString::fromLatin1(soname))
                    .arg(version() >> 16)
                    .arg(MPV_CLIENT_API_VERSION >> 16);
    // The library stays loaded for the rest of the process, as mpv's threads may outlive a
    // player.
    result.loaded = complete && error.isEmpty();
    return result;
}

const LoadedLibrary& library() {
    // Initialised once, even if several threads make the first call together.
    static const LoadedLibrary loaded = loadLibrary();
    return loaded;
}

} // namespace

const MpvLibrary* MpvLibrary::get() {
    // Null when loading failed, so every caller must check before use.
    return library().loaded ? &library().functions : nullptr;
}

QString MpvLibrary::loadError() {
    return library().error;
}
