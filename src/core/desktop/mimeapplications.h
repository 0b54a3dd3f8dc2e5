#pragma once

#include "core/desktop/desktopentry.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Where desktop entries (each data folder's "applications") and the user's choices of
// applications (mimeapps.list) live, most important first.
struct ApplicationFolders {
    std::vector<std::filesystem::path> data;   // XDG_DATA_HOME, then XDG_DATA_DIRS
    std::vector<std::filesystem::path> config; // XDG_CONFIG_HOME, then XDG_CONFIG_DIRS

    static ApplicationFolders fromEnvironment();
};

// The applications that open files of the given types, a file's own type first and then the
// types it is a kind of: for each type its default application, then those added for it, then
// the others that declare it by name, each application once. An application the user removed
// from a type is not offered for it.
std::vector<DesktopApplication> applicationsFor(const std::vector<std::string>& types,
                                                const ApplicationFolders& folders,
                                                std::string_view language = {});

} // namespace lumetra
