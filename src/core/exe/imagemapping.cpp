#include "core/exe/imagemapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

bool MapImageFile(const std::filesystem::path& path, ImageMapping& mapping) {
    mapping = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // Devices and pipes have no size to map, and mmap refuses a length of 0.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    mapping = {fd, static_cast<const std::uint8_t*>(view), size};
    return true;
}

void UnmapImageFile(ImageMapping& mapping) {
    if (mapping.view != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(mapping.view), mapping.size);
    }
    if (mapping.fd >= 0) {
        ::close(mapping.fd);
    }
    mapping = {};
}

} // namespace lumetra
