#pragma once

#include "core/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The playlist index, mlist/lindex.txt: two lines a playlist, its name and its number, in
// creation order. Playlist number n keeps its tracks in mlist/m<n>.txt beside the index, one
// path a line.
struct PlaylistIndex {
    struct Entry {
        std::string name;
        std::string numberLine; // as stored; see number()
    };
    std::vector<Entry> entries;

    // A missing index (or mlist folder) is an empty index; it is created at the first write.
    static Result<PlaylistIndex> load(const std::filesystem::path& indexPath);

    // The number of playlist k, or nothing when its line is not a decimal number.
    std::optional<std::uint32_t> number(std::size_t k) const;
};

// A number line's number, or nothing when it is not a decimal number.
std::optional<std::uint32_t> parsePlaylistNumber(std::string_view line);

// The list file of playlist number n: the index's folder + "m" + n + ".txt".
std::filesystem::path playlistFilePath(const std::filesystem::path& indexPath, std::uint32_t n);

// Appends a playlist named `name` with the number after the highest in use (1 for the first),
// and writes its list file empty, replacing a stale file of that name. Returns the number.
Result<std::uint32_t> createPlaylist(const std::filesystem::path& indexPath,
                                     const std::string& name);
// Removes playlist k from the index and deletes its list file; a list file already gone is
// not an error. The other playlists keep their numbers.
Status removePlaylist(const std::filesystem::path& indexPath, std::size_t k);
Status renamePlaylist(const std::filesystem::path& indexPath, std::size_t k,
                      const std::string& name);

// The tracks of a list file, one path a line; a missing list file has none.
Result<std::vector<std::string>> readPlaylistTracks(const std::filesystem::path& listPath);

} // namespace lumetra
