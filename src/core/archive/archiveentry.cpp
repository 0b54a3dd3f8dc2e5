#include "core/archive/archiveentry.h"

#include <sys/stat.h>
#include <utility>

namespace lumetra {

void setEntryPath(ArchiveEntry& entry, std::string path, bool isDirectory) {
    if (!path.empty() && path.back() == '/') {
        isDirectory = true;
    } else if (isDirectory) {
        path += '/';
    }
    entry.isDirectory = isDirectory;
    entry.path = std::move(path);
    // The name is the last component; a folder's own trailing '/' is no separator.
    const std::size_t end = isDirectory ? entry.path.size() - 1 : entry.path.size();
    const std::size_t slash = end == 0 ? std::string::npos : entry.path.rfind('/', end - 1);
    if (slash == std::string::npos) {
        entry.name = entry.path.substr(0, end);
        entry.folder.clear();
    } else {
        entry.name = entry.path.substr(slash + 1, end - slash - 1);
        entry.folder = entry.path.substr(0, slash + 1);
    }
}

void setEntryAttributes(ArchiveEntry& entry, std::uint32_t dosAttributes) {
    entry.attributes = dosAttributes;
    entry.attributeText = dosAttributeText(dosAttributes);
}

std::uint32_t dosAttributesFromMode(std::uint32_t mode) {
    std::uint32_t attributes = 0;
    if ((mode & 0222) == 0) {
        attributes |= DosReadOnly;
    }
    if (S_ISDIR(mode)) {
        attributes |= DosDirectory;
    } else {
        attributes |= DosArchive;
    }
    return attributes;
}

std::string dosAttributeText(std::uint32_t attributes) {
    static constexpr struct {
        std::uint32_t bit;
        char letter;
    } Letters[] = {{DosReadOnly, 'R'},
                   {DosHidden, 'H'},
                   {DosSystem, 'S'},
                   {DosDirectory, 'D'},
                   {DosArchive, 'A'}};
    std::string text;
    for (const auto& letter : Letters) {
        text += (attributes & letter.bit) ? letter.letter : '_';
    }
    return text;
}

} // namespace lumetra
