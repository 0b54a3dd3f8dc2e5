#include "core/exe/imagefile.h"

#include "core/hex/fileblockreader.h"

namespace lumetra {

std::optional<std::vector<std::uint8_t>> ReadImageFile(const std::filesystem::path& path) {
    // Opening a FIFO would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    const auto file = FileBlockReader::open(path);
    if (!file || file->size() == 0 || file->size() > MaxImageFileSize) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file->size()));
    if (file->read(0, bytes) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace lumetra
