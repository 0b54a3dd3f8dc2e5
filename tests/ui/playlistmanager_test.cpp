// "Music List Manage": playlists created, renamed and removed, tracks added, imported from an
// .m3u playlist and removed, with the play menus rebuilt after each change of the playlists.
#include "core/config/linefile.h"
#include "temporaryfolder.h"
#include "tools/playlists/playlistmanager.h"
#include "widgets/userdialogs.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class PlaylistManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDialogs::Handlers dialogs;
        dialogs.message = [this](const QString& text, const QString&) { m_messages << text; };
        dialogs.text = [this](const QString& caption, const QString& prompt,
                              const QString& proposal) {
            m_prompts << caption + '|' + prompt + '|' + proposal;
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        };
        dialogs.openFileNames = [this](const UserDialogs::OpenRequest& request) {
            m_openRequests << request.title + '|' + request.filter;
            return m_chosen.isEmpty() ? QStringList() : m_chosen.takeFirst();
        };
        UserDialogs::setHandlers(dialogs);
        m_dialog = std::make_unique<TForm4>(indexPath(), [this] { ++m_menuRebuilds; });
        m_dialog->show();
    }
    void TearDown() override {
        m_dialog.reset();
        UserDialogs::setHandlers({});
    }

    std::filesystem::path indexPath() const {
        return std::filesystem::path(m_folder.path().toStdString()) / "mlist" / "lindex.txt";
    }
    std::vector<std::string> lines(const char* name) const {
        const auto read = lumetra::readLineFile(indexPath().parent_path() / name);
        return read ? *read : std::vector<std::string>{"<missing>"};
    }
    static QStringList captions(const QTreeWidget* view) {
        QStringList result;
        for (int row = 0; row < view->topLevelItemCount(); ++row)
            result << view->topLevelItem(row)->text(0);
        return result;
    }
    void selectPlaylist(int row) { m_dialog->ListView1->topLevelItem(row)->setSelected(true); }

    TemporaryFolder m_folder;
    std::unique_ptr<TForm4> m_dialog;
    QStringList m_messages;
    QStringList m_prompts;
    QStringList m_answers;
    QList<QStringList> m_chosen;
    QStringList m_openRequests;
    int m_menuRebuilds = 0;
};

TEST_F(PlaylistManagerTest, ListsAreCreatedRenamedAndRemoved) {
    EXPECT_EQ(m_dialog->windowTitle(), "Music List Manage");
    EXPECT_FALSE(m_dialog->Button2->isEnabled());
    EXPECT_FALSE(m_dialog->Button7->isEnabled());
    EXPECT_FALSE(m_dialog->addfile->isEnabled());
    EXPECT_FALSE(m_dialog->import->isEnabled());

    m_answers = {"Party", "Rock"};
    m_dialog->Button1->click();
    m_dialog->Button1->click();
    EXPECT_EQ(m_prompts.value(0), "Create new list|Please input a new playlist name:|New List");
    EXPECT_EQ(captions(m_dialog->ListView1), (QStringList{"1:Party", "2:Rock"}));
    EXPECT_EQ(lines("lindex.txt"), (std::vector<std::string>{"Party", "1", "Rock", "2"}));
    EXPECT_EQ(lines("m2.txt"), std::vector<std::string>{});
    EXPECT_EQ(m_menuRebuilds, 2);

    // Cancelled: the menus are rebuilt, nothing else.
    m_dialog->Button1->click();
    EXPECT_EQ(m_menuRebuilds, 3);
    EXPECT_EQ(m_dialog->ListView1->topLevelItemCount(), 2);

    selectPlaylist(0);
    EXPECT_TRUE(m_dialog->Button2->isEnabled());
    m_answers = {"New List Name"};
    m_dialog->Button7->click();
    EXPECT_EQ(m_prompts.last(), "Modify list name|Please input a new playlist name:|New List Name");
    EXPECT_EQ(captions(m_dialog->ListView1), (QStringList{"1:New List Name", "2:Rock"}));

    selectPlaylist(1);
    m_dialog->Button2->click();
    EXPECT_EQ(lines("lindex.txt"), (std::vector<std::string>{"New List Name", "1"}));
    EXPECT_EQ(lines("m2.txt"), std::vector<std::string>{"<missing>"});
    // Nothing selected after the refill: no track can be written to the removed list.
    EXPECT_FALSE(m_dialog->addfile->isEnabled());
    EXPECT_FALSE(m_dialog->Button2->isEnabled());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

TEST_F(PlaylistManagerTest, TracksAreAddedImportedAndRemoved) {
    m_answers = {"Party"};
    m_dialog->Button1->click();
    selectPlaylist(0);
    ASSERT_TRUE(m_dialog->addfile->isEnabled());

    const QString folder = m_folder.path();
    m_chosen = {{folder + "/a.mp3", folder + "/b.wav"}};
    m_dialog->addfile->click();
    EXPECT_TRUE(
        m_openRequests.value(0).startsWith("Select Music files|Music(*.mp3,*.wav,*.wma,*.midi)"));

    QFile m3u(folder + "/mix.m3u");
    ASSERT_TRUE(m3u.open(QIODevice::WriteOnly));
    m3u.write("#EXTM3U\r\n#EXTINF:12,One\r\n/music/one.mp3\r\n#EXTINF:9,Two\r\nsub/two.mp3\r\n");
    m3u.close();
    m_chosen = {{m3u.fileName()}};
    m_dialog->import->click();
    const QStringList expected{folder + "/a.mp3", folder + "/b.wav", "/music/one.mp3",
                               folder + "/sub/two.mp3"};
    EXPECT_EQ(captions(m_dialog->ListView2), expected);
    EXPECT_EQ(lines("m1.txt").size(), 4u);

    EXPECT_FALSE(m_dialog->removefile->isEnabled());
    m_dialog->ListView2->topLevelItem(0)->setSelected(true);
    m_dialog->ListView2->topLevelItem(2)->setSelected(true);
    ASSERT_TRUE(m_dialog->removefile->isEnabled());
    m_dialog->removefile->click();
    EXPECT_EQ(captions(m_dialog->ListView2), (QStringList{expected[1], expected[3]}));
    EXPECT_EQ(lines("m1.txt"),
              (std::vector<std::string>{expected[1].toStdString(), expected[3].toStdString()}));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}

} // namespace
