#include "core/hex/mappedfile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace lumetra {

namespace {

Error openError(const std::filesystem::path& path, int code) {
    return Error{code, "Cannot open file \"" + path.string() + "\". " +
                           std::generic_category().message(code)};
}

} // namespace

MappedFile::MappedFile(MappedFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

void MappedFile::release() {
    if (m_data != nullptr)
        ::munmap(const_cast<std::uint8_t*>(m_data), static_cast<std::size_t>(m_size));
    m_data = nullptr;
    m_size = 0;
}

Result<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return openError(path, errno);
    Result<MappedFile> mapped = map(fd, path);
    // The map keeps the file alive by itself.
    ::close(fd);
    return mapped;
}

Result<MappedFile> MappedFile::map(int fd, const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return openError(path, errno);
    if (S_ISDIR(info.st_mode))
        return openError(path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return openError(path, ENODEV);

    MappedFile file;
    file.m_path = path;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0)
        return file;
    // A 32-bit process cannot address a file larger than its address space.
    if (size > std::numeric_limits<std::size_t>::max())
        return openError(path, EFBIG);
    void* data = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return openError(path, errno);
    file.m_data = static_cast<const std::uint8_t*>(data);
    file.m_size = size;
    return file;
}

} // namespace lumetra
