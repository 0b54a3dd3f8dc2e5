#pragma once

#include "widgets/shellentry.h"
#include "widgets/wildcardmasks.h"

#include <QList>
#include <atomic>

// The disk side of the shell list, run on a worker thread so that a huge folder never stalls
// the window.
namespace ShellListReader {

// The visible items of folder: hidden ("."-names) items are left out, folders only when
// hideFolders is false, files only when their name passes masks. Returns early, with part of the
// items, once cancel is set.
QList<ShellEntry> read(const QString& folder, const WildcardMasks& masks, bool hideFolders,
                       const std::atomic<bool>& cancel);

// Folders first; then by the column; then by name in natural order ("file9" before "file10").
void sort(QList<ShellEntry>& entries, int column, Qt::SortOrder order);

} // namespace ShellListReader
