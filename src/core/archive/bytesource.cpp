#include "core/archive/bytesource.h"

#include <algorithm>

namespace lumetra {

std::span<const std::uint8_t> ByteSource::view(std::uint64_t at, std::uint64_t count,
                                               std::vector<std::uint8_t>& buffer) const {
    if (at >= size()) {
        return {};
    }
    count = std::min(count, size() - at);
    if (!m_file) {
        return m_bytes.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }
    buffer.resize(static_cast<std::size_t>(count));
    buffer.resize(m_file->read(at, buffer));
    return buffer;
}

std::optional<FileBlockReader> openRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    auto file = FileBlockReader::open(path);
    if (!file) {
        return std::nullopt;
    }
    return std::move(file).value();
}

} // namespace lumetra
