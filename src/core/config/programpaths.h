#pragma once

#include <filesystem>

namespace lumetra {

// Where the program's data files live, all below one program folder.
struct ProgramPaths {
    std::filesystem::path directory;
    std::filesystem::path ConfigPath;
    std::filesystem::path HelpPath;
    std::filesystem::path AsciiTablePath;
    std::filesystem::path FileTypesPath;
    std::filesystem::path FilterListPath;
    std::filesystem::path HistoryPath;
    std::filesystem::path PlaylistIndexPath;
    std::filesystem::path FavoriteFilesPath;
    std::filesystem::path FavoriteFoldersPath;
    // The bitmap a picture is made the desktop wallpaper from.
    std::filesystem::path WallpaperPath;

    static ProgramPaths under(const std::filesystem::path& programDirectory);
};

// LUMETRA_HOME when set and not empty, so a user or a test can point the program at another
// data folder; otherwise the executable's folder.
std::filesystem::path resolveProgramDirectory(const std::filesystem::path& executableDirectory);

} // namespace lumetra
