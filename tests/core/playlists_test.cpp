// The playlist index and list files, and the tracks read from .m3u playlists.
#include "core/playlists/m3uplaylist.h"
#include "core/playlists/playlistindex.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

class PlaylistIndexTest : public ::testing::Test {
protected:
    std::filesystem::path indexPath() const { return m_folder.path() / "mlist" / "lindex.txt"; }
    std::filesystem::path listPath(std::uint32_t n) const {
        return playlistFilePath(indexPath(), n);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        const Result<PlaylistIndex> index = PlaylistIndex::load(indexPath());
        for (const PlaylistIndex::Entry& entry : index->entries)
            result.push_back(entry.name);
        return result;
    }

    TempFolder m_folder;
};

TEST_F(PlaylistIndexTest, FirstListsGetNumbersFromOneWithEmptyListFiles) {
    // No mlist folder yet: an empty index, made at the first write.
    ASSERT_TRUE(PlaylistIndex::load(indexPath()).ok());
    EXPECT_TRUE(PlaylistIndex::load(indexPath())->entries.empty());

    EXPECT_EQ(createPlaylist(indexPath(), "Party").value(), 1u);
    EXPECT_EQ(createPlaylist(indexPath(), "Rock").value(), 2u);
    EXPECT_EQ(readFile(indexPath()), "Party\r\n1\r\nRock\r\n2\r\n");
    EXPECT_EQ(listPath(2), m_folder.path() / "mlist" / "m2.txt");
    EXPECT_EQ(readFile(listPath(1)), "");
    EXPECT_TRUE(readPlaylistTracks(listPath(2))->empty());
}

TEST_F(PlaylistIndexTest, RemovedLastNumberIsGivenAgainInAFreshFile) {
    createPlaylist(indexPath(), "Party");
    createPlaylist(indexPath(), "Rock");
    m_folder.put("mlist/m2.txt", "/music/a.mp3\r\n");
    ASSERT_TRUE(removePlaylist(indexPath(), 1).ok());
    EXPECT_FALSE(std::filesystem::exists(listPath(2)));
    EXPECT_EQ(names(), std::vector<std::string>{"Party"});

    // A stale file of the number is replaced by an empty one.
    m_folder.put("mlist/m2.txt", "/music/stale.mp3\r\n");
    EXPECT_EQ(createPlaylist(indexPath(), "Jazz").value(), 2u);
    EXPECT_EQ(readFile(listPath(2)), "");

    // A list file already gone, and a row that is not there, are no errors.
    std::filesystem::remove(listPath(2));
    EXPECT_TRUE(removePlaylist(indexPath(), 1).ok());
    EXPECT_TRUE(removePlaylist(indexPath(), 5).ok());
    EXPECT_EQ(names(), std::vector<std::string>{"Party"});
}

TEST_F(PlaylistIndexTest, NumbersNamesAndABrokenNumberLine) {
    std::filesystem::create_directory(m_folder.path() / "mlist");
    m_folder.put("mlist/lindex.txt", "Party\r\n1\r\nRock\r\n2\r\nSpoilt\r\nx7\r\nodd");
    const Result<PlaylistIndex> index = PlaylistIndex::load(indexPath());
    ASSERT_TRUE(index.ok());
    ASSERT_EQ(index->entries.size(), 3u);
    EXPECT_EQ(index->number(1), 2u);
    EXPECT_EQ(index->number(2), std::nullopt);
    EXPECT_EQ(index->number(3), std::nullopt);

    // A new list after the spoilt line still gets a number of its own.
    EXPECT_EQ(createPlaylist(indexPath(), "New").value(), 3u);
    ASSERT_TRUE(renamePlaylist(indexPath(), 0, "New List Name").ok());
    EXPECT_EQ(names(), (std::vector<std::string>{"New List Name", "Rock", "Spoilt", "New"}));
    EXPECT_EQ(PlaylistIndex::load(indexPath())->number(0), 1u);
}

TEST(M3uTracks, ExtendedAndPlainPlaylists) {
    const std::filesystem::path folder = "/music/lists";
    struct Case {
        const char* text;
        std::vector<std::string> tracks;
    };
    const Case cases[] = {
        // Header, then information and path lines for two tracks.
        {"#EXTM3U\r\n#EXTINF:12,One\r\n/music/one.mp3\r\n#EXTINF:9,Two\r\n/music/two.mp3\r\n",
         {"/music/one.mp3", "/music/two.mp3"}},
        {"#EXTM3U\r\n", {}},
        {"#EXTM3U\r\n#EXTINF:12,One\r\n/music/one.mp3\r\n#EXTINF:9,Two\r\n", {"/music/one.mp3"}},
        // Plain: one path a line, every line a track; blank lines and comments skipped.
        {"/music/a.mp3\n/music/b.mp3\n\n# comment\n/music/c.wav",
         {"/music/a.mp3", "/music/b.mp3", "/music/c.wav"}},
        // Relative paths are the playlist's folder's; addresses stay as written.
        {"one.mp3\n../two.mp3\nsub/three.mp3\nhttp://radio.example/stream\n",
         {"/music/lists/one.mp3", "/music/two.mp3", "/music/lists/sub/three.mp3",
          "http://radio.example/stream"}},
        // An .m3u8 with its byte-order mark and names beyond ASCII.
        {"\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,Caf\xC3\xA9\n/music/caf\xC3\xA9.mp3\n",
         {"/music/caf\xC3\xA9.mp3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m3uTracks(c.text, folder), c.tracks) << c.text;
}

} // namespace
} // namespace lumetra
