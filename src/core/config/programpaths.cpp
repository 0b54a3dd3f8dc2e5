#include "core/config/programpaths.h"

#include <cstdlib>

namespace lumetra {

ProgramPaths ProgramPaths::under(const std::filesystem::path& programDirectory) {
    ProgramPaths paths;
    paths.directory = programDirectory;
    paths.ConfigPath = programDirectory / "ini" / "config.ini";
    paths.HelpPath = programDirectory / "help" / "index.html";
    paths.AsciiTablePath = programDirectory / "ini" / "ascii.txt";
    paths.WallpaperPath = programDirectory / "wallpaperfromvistrel2.bmp";
    paths.FileTypesPath = programDirectory / "ini" / "filetypes.txt";
    paths.FilterListPath = programDirectory / "ini" / "filefilter.txt";
    paths.HistoryPath = programDirectory / "ini" / "recent.txt";
    paths.PlaylistIndexPath = programDirectory / "mlist" / "lindex.txt";
    paths.FavoriteFilesPath = programDirectory / "ffolders" / "files.txt";
    paths.FavoriteFoldersPath = programDirectory / "ffolders" / "folders.txt";
    return paths;
}

std::filesystem::path resolveProgramDirectory(const std::filesystem::path& executableDirectory) {
    const char* home = std::getenv("LUMETRA_HOME");
    if (home != nullptr && *home != '\0') {
        return home;
    }
    return executableDirectory;
}

} // namespace lumetra
