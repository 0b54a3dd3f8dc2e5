#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// An application as its desktop entry file (NAME.desktop) describes it to file managers.
struct DesktopApplication {
    std::string id;   // the entry's file name, "org.gnome.TextEditor.desktop"
    std::string file; // where the entry was read, for %k
    std::string name;
    std::string icon;
    std::string exec; // the command line with field codes, string escapes undone
    std::vector<std::string> mimeTypes;
    bool terminal = false;
};

// The application of an entry's [Desktop Entry] group, with the name of the locale language
// (LANG such as "de_DE.UTF-8") where the entry has one. Nothing for entries that are no
// application, are hidden (deleted by the user), not to be shown, or have no Exec line.
std::optional<DesktopApplication> parseDesktopEntry(std::string_view text, std::string id,
                                                    std::string_view language = {});

} // namespace lumetra
