/*
 * Keeps the playlist index file and its numbered list files in step. Each operation loads the
 * whole index with PlaylistIndex::load, changes the entries in memory and writes every line back
 * through save, which also makes the index's folder. Nothing is cached between calls, so each call
 * sees the file as it is on disk. List files are named from an entry's number by playlistFilePath
 * and are written or removed only after the index has been saved.
 */
#include "core/playlists/playlistindex.h"

#include "core/config/linefile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace lumetra {

namespace {

// A missing file reads as no lines: the index and the list files are made when first written.
Result<std::vector<std::string>> readLinesOrNone(const std::filesystem::path& path) {
    // A check that itself fails is not taken as a missing file: the file is then read normally.
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error)
        return std::vector<std::string>{};
    return readLineFile(path);
}

// Flattens entries back into the layout load reads, name then number line, with the number line
// exactly as loaded so a spoilt one survives a save.
std::vector<std::string> toLines(const PlaylistIndex& index) {
    std::vector<std::string> lines;
    for (const PlaylistIndex::Entry& entry : index.entries) {
        lines.push_back(entry.name);
        lines.push_back(entry.numberLine);
    }
    return lines;
}

// The folder is made first so that the first save works when mlist does not exist yet.
Status save(const std::filesystem::path& indexPath, const PlaylistIndex& index) {
    std::error_code error;
    std::filesystem::create_directories(indexPath.parent_path(), error);
    if (error)
        return Error{error.value(), "Cannot make the folder " + indexPath.parent_path().string() +
                                        ". " + error.message()};
    return writeLineFile(indexPath, toLines(index));
}

} // namespace

Result<PlaylistIndex> PlaylistIndex::load(const std::filesystem::path& indexPath) {
    Result<std::vector<std::string>> lines = readLinesOrNone(indexPath);
    if (!lines)
        return lines.error();
    PlaylistIndex index;
    for (std::size_t k = 0; k < entryCount(*lines, 2); ++k)
        index.entries.push_back({(*lines)[2 * k], (*lines)[2 * k + 1]});
    return index;
}

std::optional<std::uint32_t> PlaylistIndex::number(std::size_t k) const {
    if (k >= entries.size())
        return std::nullopt;
    return parsePlaylistNumber(entries[k].numberLine);
}

std::optional<std::uint32_t> parsePlaylistNumber(std::string_view line) {
    std::uint32_t value = 0;
    // from_chars takes no sign, space or prefix, and the whole line must be used: "12" gives 12,
    // while "12 ", "+3" and "4294967296" (too large) give nothing.
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (line.empty() || error != std::errc() || end != line.data() + line.size())
        return std::nullopt;
    return value;
}

// Number 7 with index "mlist/lindex.txt" gives "mlist/m7.txt".
std::filesystem::path playlistFilePath(const std::filesystem::path& indexPath, std::uint32_t n) {
    return indexPath.parent_path() / ("m" + std::to_string(n) + ".txt");
}

Result<std::uint32_t> createPlaylist(const std::filesystem::path& indexPath,
                                     const std::string& name) {
    Result<PlaylistIndex> index = PlaylistIndex::load(indexPath);
    if (!index)
        return index.error();
    // Numbers grow, so the last one is the highest; a number line spoilt by hand is passed
    // over rather than stopping every new playlist.
    std::uint32_t highest = 0;
    // With number lines "1", "4" and "x", highest is 4 and the new playlist gets 5.
    for (std::size_t k = 0; k < index->entries.size(); ++k)
        highest = std::max(highest, index->number(k).value_or(0));
    // Without this check highest + 1 would wrap round to 0.
    if (highest == UINT32_MAX)
        return Error{EOVERFLOW, "No playlist number is left."};
    const std::uint32_t number = highest + 1;
    index.value().entries.push_back({name, std::to_string(number)});
    // The index is saved before the list file is written; if that write fails the entry stays in
    // the index, and readPlaylistTracks reads its missing list file as empty.
    if (Status saved = save(indexPath, *index); !saved)
        return saved.error();
    if (Status written = writeLineFile(playlistFilePath(indexPath, number), {}); !written)
        return written.error();
    return number;
}

Status removePlaylist(const std::filesystem::path& indexPath, std::size_t k) {
    Result<PlaylistIndex> index = PlaylistIndex::load(indexPath);
    if (!index)
        return index.error();
    // An index k past the end changes nothing and is not an error.
    if (k >= index->entries.size())
        return success();
    // The number is taken before the erase shifts the later entries down.
    const std::optional<std::uint32_t> number = index->number(k);
    index.value().entries.erase(index.value().entries.begin() + static_cast<std::ptrdiff_t>(k));
    if (Status saved = save(indexPath, *index); !saved)
        return saved;
    if (number) {
        // A list file that cannot be removed is ignored; the index no longer names it.
        std::error_code ignored;
        std::filesystem::remove(playlistFilePath(indexPath, *number), ignored);
    }
    return success();
}

Status renamePlaylist(const std::filesystem::path& indexPath, std::size_t k,
                      const std::string& name) {
    Result<PlaylistIndex> index = PlaylistIndex::load(indexPath);
    if (!index)
        return index.error();
    if (k >= index->entries.size())
        return success();
    // Only the name changes; the number line, and so the list file, stay the same.
    index.value().entries[k].name = name;
    return save(indexPath, *index);
}

Result<std::vector<std::string>> readPlaylistTracks(const std::filesystem::path& listPath) {
    return readLinesOrNone(listPath);
}

} // namespace lumetra
