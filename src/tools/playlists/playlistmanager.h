#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>

class QPushButton;
class QTreeWidget;

// "Music List Manage": creates, renames and removes playlists and edits their tracks, by hand
// or from an .m3u playlist. Every change is written to the playlist files at once; the main
// window's play menus are rebuilt after each change of the playlists themselves.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // `indexPath` is mlist/lindex.txt; `loadPlaylistMenus` rebuilds the main window's menus.
    TForm4(std::filesystem::path indexPath, std::function<void()> loadPlaylistMenus,
           QWidget* parent = nullptr);

    void FormShow();
    void ListView1SelectItem();
    void ListView2SelectItem();
    void Button1Click();
    void Button2Click();
    void Button7Click();
    void addfileClick();
    void removefileClick();
    void importClick();
    void Button6Click();

    QTreeWidget* ListView1 = nullptr;
    QTreeWidget* ListView2 = nullptr;
    QPushButton* Button1 = nullptr;    // Create New List
    QPushButton* Button2 = nullptr;    // Remove List
    QPushButton* Button7 = nullptr;    // Modify List Name
    QPushButton* addfile = nullptr;    // Add File to List
    QPushButton* removefile = nullptr; // Remove File From List
    QPushButton* import = nullptr;     // Import from *.m3u
    QPushButton* Button6 = nullptr;    // Close

    std::filesystem::path IndexFileName;
    // The list file of the playlist selected; empty while none is.
    std::filesystem::path CurrentListFileName;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillPlaylists();
    void fillTracks();
    void appendTracks(const std::vector<std::string>& tracks);
    // A failed write is told; true when it went through.
    bool told(const QString& failure);

    std::function<void()> m_loadPlaylistMenus;
};
