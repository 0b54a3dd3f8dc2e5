#pragma once

#include <string>

namespace lumetra {

// The [Font] section of config.ini; the defaults apply when a key is missing.
struct FontSettings {
    std::string name = "MS Sans Serif";
    int size = 10;
    int color = 0;
    int charset = 0;
};

} // namespace lumetra
