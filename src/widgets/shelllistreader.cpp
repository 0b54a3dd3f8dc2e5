/*
 * Reads one folder's items with POSIX directory calls and orders them for the shell list; both
 * functions are meant to run off the window's thread. read filters each name by its leading dot,
 * by the masks and by the folder setting, and takes the size and the modification time in
 * milliseconds from a stat of the item. sort then reorders that list in place. The cancel flag is
 * checked once per directory item, so a stopped read returns what it gathered so far.
 */
#include "widgets/shelllistreader.h"

#include "loaders/localpath.h"
#include "widgets/shellservices.h"

#include <QCollator>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <vector>

namespace ShellListReader {

QList<ShellEntry> read(const QString& folder, const WildcardMasks& masks, bool hideFolders,
                       const std::atomic<bool>& cancel) {
    QList<ShellEntry> entries;
    // An unreadable or missing folder gives an empty list, just as an empty folder does.
    DIR* dir = opendir(localPath(folder).c_str());
    if (!dir)
        return entries;
    // Each stat goes relative to the open directory's descriptor, so it needs only the raw name
    // and no joined path.
    const int fd = dirfd(dir);
    while (!cancel.load(std::memory_order_relaxed)) {
        const dirent* item = readdir(dir);
        if (!item)
            break;
        const char* raw = item->d_name;
        // This skips "." and ".." as well as every hidden name.
        if (raw[0] == '.')
            continue;
        // Names are bytes: one that is not valid UTF-8 keeps its bytes, so it opens.
        QString name = fromLocalPath(raw);
        // A plain file the masks reject needs no stat: cheap filtering of huge folders.
        if (item->d_type == DT_REG && !masks.matches(name))
            continue;
        struct stat info;
        // A dangling symbolic link still shows, as itself.
        if (fstatat(fd, raw, &info, 0) != 0 && fstatat(fd, raw, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(info.st_mode);
        // Items whose d_type was unknown or not DT_REG reach this point unfiltered, so files of
        // every kind meet the masks here; folders pass unless they are hidden.
        if (isFolder ? hideFolders : !masks.matches(name))
            continue;
        // The time is in milliseconds: 12 s and 345,678,901 ns give 12,000 + 345 = 12,345. Folders
        // get size 0.
        entries.append({std::move(name), isFolder ? 0 : qint64(info.st_size),
                        qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
                        isFolder});
    }
    closedir(dir);
    return entries;
}

// Sorts a list of indexes and then moves each entry once into a new list, so the comparisons never
// swap whole entries.
void sort(QList<ShellEntry>& entries, int column, Qt::SortOrder order) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Sort keys make each comparison a byte compare: three times faster than collating pairs.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const ShellEntry& entry : std::as_const(entries))
        keys.push_back(collator.sortKey(entry.name));
    std::vector<QString> types;
    // Type names are looked up once per entry, and only for the Type column. Folders get an empty
    // type, but the folders-first test keeps them from being compared with files.
    if (column == ShellEntry::Type) {
        types.reserve(entries.size());
        for (const ShellEntry& entry : std::as_const(entries))
            types.push_back(entry.isFolder ? QString() : ShellServices::typeNameOfName(entry.name));
    }

    const QList<ShellEntry>& items = entries;
    // A three-way result of -1, 0 or 1; the Name column gives 0, so the name keys below decide.
    auto byColumn = [&](qsizetype a, qsizetype b) -> int {
        const ShellEntry& x = items[a];
        const ShellEntry& y = items[b];
        switch (column) {
        case ShellEntry::Size:
            return x.size < y.size ? -1 : x.size > y.size;
        case ShellEntry::Type:
            return types[a].compare(types[b], Qt::CaseInsensitive);
        case ShellEntry::Modified:
            return x.modified < y.modified ? -1 : x.modified > y.modified;
        default:
            return 0;
        }
    };
    std::vector<qsizetype> rows(entries.size());
    std::iota(rows.begin(), rows.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    // Folders come first in either direction, because this test returns before the direction is
    // applied. Ties fall through the column, then the collated name, then the exact name. For
    // example, descending by size gives the folders, then the files from largest to smallest.
    std::sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
        if (items[a].isFolder != items[b].isFolder)
            return items[a].isFolder;
        int result = byColumn(a, b);
        if (result == 0)
            result = keys[a].compare(keys[b]);
        if (result == 0) // names equal but for case: any fixed order will do
            result = items[a].name.compare(items[b].name);
        return ascending ? result < 0 : result > 0;
    });

    QList<ShellEntry> sorted;
    sorted.reserve(entries.size());
    // Each index appears exactly once, so each entry is moved once before the emptied list is
    // replaced.
    for (const qsizetype row : rows)
        sorted.append(std::move(entries[row]));
    entries = std::move(sorted);
}

} // namespace ShellListReader
