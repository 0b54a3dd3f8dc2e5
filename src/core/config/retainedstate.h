#pragma once

#include "core/config/fontsettings.h"

#include <string>

namespace lumetra {

// What the main window writes back at shutdown when the last settings are retained.
struct RetainedState {
    std::string iniDir;
    bool showGrid = true;
    int viewMode = 0;
    int layout = 1;
    int filter = 0;
    bool showFolders = true;
    FontSettings font;
};

} // namespace lumetra
