/*
 * Fills a combo box with Home, the file-system root and each mounted volume that isBrowsable lets
 * through. When the shown folder matches none of these, one extra entry for it is kept at the end.
 * Each entry carries its path under PathRole, and that path is copied into its tooltip. Activating
 * an entry emits folderChosen with that path. showPopup rebuilds the list before it opens, and
 * fillPlaces then reselects the remembered folder, so the folder's entry comes back after each
 * rebuild.
 */
#include "widgets/shellcombo.h"

#include "widgets/shellservices.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

namespace {

// findFolder matches this path by exact string, so a folder only finds its place when it is
// spelled exactly as stored here.
constexpr int PathRole = Qt::UserRole;
// Marks the entry of a folder that is no place of its own; the next folder replaces it.
constexpr int FolderEntryRole = Qt::UserRole + 1;

// Mounts no user browses to: memory and container layers, snap images, system folders.
bool isBrowsable(const QStorageInfo& volume) {
    static const QByteArrayList skippedTypes = {"tmpfs",    "ramfs",    "overlay", "squashfs",
                                                "devtmpfs", "efivarfs", "autofs"};
    static const QStringList skippedRoots = {"/proc", "/sys",  "/dev",    "/run",
                                             "/snap", "/boot", "/var/lib"};
    // The root mount is refused because the "File System" entry already lists it, and a volume
    // whose root is not a readable directory would offer nowhere to go.
    if (!volume.isValid() || !volume.isReady() || volume.isRoot() ||
        skippedTypes.contains(volume.fileSystemType()) || !QFileInfo(volume.rootPath()).isDir())
        return false;
    // Removable media are tested before the skipped roots because "/run" is among them and would
    // otherwise drop every "/run/media/..." volume.
    const QString root = volume.rootPath();
    // Removable media are mounted under /run/media by udisks.
    if (root.startsWith(u"/run/media/"))
        return true;
    for (const QString& skipped : skippedRoots) {
        // The '/' suffix makes "/sys" skip "/sys/kernel" but keep a mount at "/system".
        if (root == skipped || root.startsWith(skipped + u'/'))
            return false;
    }
    return true;
}

} // namespace

ShellCombo::ShellCombo(QWidget* parent) : QComboBox(parent) {
    setObjectName("PTShellCombo1");
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    fillPlaces();
    // Qt emits activated only for the user's choice, not for setCurrentIndex, so setCurrentFolder
    // never reports a folder as chosen.
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit folderChosen(itemData(index, PathRole).toString()); });
}

void ShellCombo::fillPlaces() {
    // Clearing also drops the extra folder entry; the setCurrentFolder call at the end puts it
    // back.
    clear();
    const QString home = QDir::homePath();
    addItem(QIcon::fromTheme("user-home", style()->standardIcon(QStyle::SP_DirHomeIcon)), "Home",
            home);
    addItem(QIcon::fromTheme("drive-harddisk", style()->standardIcon(QStyle::SP_DriveHDIcon)),
            "File System", QDir::rootPath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!isBrowsable(volume))
            continue;
        const QString root = volume.rootPath();
        // "/media/" mounts count as removable for the icon only, while isBrowsable gives them no
        // rule of their own.
        const bool removable = root.startsWith(u"/media/") || root.startsWith(u"/run/media/");
        const QIcon icon =
            removable
                ? QIcon::fromTheme("drive-removable-media",
                                   style()->standardIcon(QStyle::SP_DriveFDIcon))
                : QIcon::fromTheme("drive-harddisk", style()->standardIcon(QStyle::SP_DriveHDIcon));
        addItem(icon, volume.displayName(), root);
    }
    // One pass after all items are added gives every place, Home and root included, its path as
    // tooltip.
    for (int index = 0; index < count(); ++index)
        setItemData(index, itemData(index, PathRole), Qt::ToolTipRole);
    // m_current stays empty until the first setCurrentFolder, so the first fill selects Home.
    if (!m_current.isEmpty())
        setCurrentFolder(m_current);
}

int ShellCombo::findFolder(const QString& path) const {
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, PathRole).toString() == path)
            return index;
    }
    return -1;
}

void ShellCombo::setCurrentFolder(const QString& path) {
    if (path.isEmpty())
        return;
    // Cleaning makes "/home/u/docs/../pics/" into "/home/u/pics", the same spelling the places
    // use, so findFolder can match it.
    m_current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const int last = count() - 1;
    // Only the last item can be a folder entry, since one is always appended, and removing it
    // first keeps at most one.
    if (last >= 0 && itemData(last, FolderEntryRole).toBool())
        removeItem(last);
    int index = findFolder(m_current);
    // A folder that is already a place, such as the home folder, selects that place instead of
    // adding an entry.
    if (index < 0) {
        addItem(ShellServices::folderIcon(), QFileInfo(m_current).fileName(), m_current);
        index = count() - 1;
        setItemData(index, m_current, Qt::ToolTipRole);
        setItemData(index, true, FolderEntryRole);
    }
    setCurrentIndex(index);
}

void ShellCombo::showPopup() {
    // The list is refilled before Qt opens the popup, so it shows the volumes mounted at that
    // moment.
    fillPlaces();
    QComboBox::showPopup();
}
