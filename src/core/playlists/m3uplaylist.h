#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// The tracks of an .m3u or .m3u8 playlist, extended or plain: every line that is neither
// empty nor a "#" line (the header, the track information, comments) names a track. A path
// relative to the playlist's folder becomes a full path there; full paths and addresses such
// as http://... stay as written. Names stay the bytes they are in the file (a leading UTF-8
// byte-order mark is dropped).
std::vector<std::string> m3uTracks(std::string_view text, const std::filesystem::path& m3uFolder);

} // namespace lumetra
