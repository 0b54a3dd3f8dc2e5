/*
 * Builds an Error that keeps code, worded as what "path". followed by the system text for code.
 */
#include "core/io/fileerror.h"

#include <string>
#include <system_error>

namespace lumetra {

Error fileError(std::string_view what, const std::filesystem::path& path, int code) {
    return Error{code, std::string(what) + " \"" + path.string() + "\". " +
                           std::generic_category().message(code)};
}

} // namespace lumetra
