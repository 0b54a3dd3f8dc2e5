// Any bytes list without reading out of bounds, whatever the name the type is told by: every
// entry reaches the callback once, its path is its folder plus its name, and a zip never lists
// more entries than its bytes can hold headers for. Identification agrees with the listing's
// type, and UU decoding stays in proportion to its input: a line cut short stands for zeros
// (lost trailing spaces), so two bytes may give 63, never more.

#include "core/archive/archivelisting.h"
#include "core/archive/uudecode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // The name only splits Jar/Zip, Lzh/Lha and TarGZip/GZip, and names gzip content.
    static constexpr std::string_view Names[] = {"fuzz.zip", "fuzz.tar.gz", "fuzz.lzh", "fuzz.gz"};
    const std::string_view name = Names[size % 4];

    std::size_t reported = 0;
    const lumetra::ArchiveListing listing =
        lumetra::listArchiveBytes(bytes, name, [&](const lumetra::ArchiveEntry&) { ++reported; });
    if (reported != listing.entries.size()) {
        std::abort();
    }
    if (listing.type != lumetra::identifyArchiveBytes(bytes, name)) {
        std::abort();
    }
    for (const lumetra::ArchiveEntry& entry : listing.entries) {
        if (entry.path != entry.folder + entry.name + (entry.isDirectory ? "/" : "")) {
            std::abort();
        }
        if (entry.attributes.has_value() != (entry.attributeText.size() == 5)) {
            std::abort();
        }
    }
    const bool zip = listing.type == lumetra::ArchiveType::Zip ||
                     listing.type == lumetra::ArchiveType::ZipExe ||
                     listing.type == lumetra::ArchiveType::Jar;
    // A central header is 46 bytes, a local one 30.
    if (zip && listing.entries.size() > size / 30 + 1) {
        std::abort();
    }

    std::size_t decoded = 0;
    for (const lumetra::UuBlock& block : lumetra::decodeUuBlocks(bytes)) {
        decoded += block.data.size();
    }
    if (decoded > 32 * size) {
        std::abort();
    }
    return 0;
}
