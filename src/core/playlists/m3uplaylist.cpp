/*
 * Splits playlist text into lines, skips empty and "#" lines, and keeps each other line as a
 * track, resolving relative paths against the playlist's folder.
 */
#include "core/playlists/m3uplaylist.h"

#include "core/config/linefile.h"

namespace lumetra {

std::vector<std::string> m3uTracks(std::string_view text, const std::filesystem::path& m3uFolder) {
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    std::vector<std::string> tracks;
    for (const std::string& line : splitLines(text)) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '/' || line.find("://") != std::string::npos)
            tracks.push_back(line);
        else
            tracks.push_back((m3uFolder / line).lexically_normal().string());
    }
    return tracks;
}

} // namespace lumetra
