#include "core/hex/fileblockreader.h"

#include "core/io/fileerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace lumetra {

namespace {

// The only call that reads: positioned, so no shared file offset to keep in step. Stops early
// at the end of the file or on an error, which callers see as missing bytes.
std::size_t readAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t count =
            ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

} // namespace

FileBlockReader::FileBlockReader(FileBlockReader&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1)),
      m_size(std::exchange(other.m_size, 0)), m_blocks(std::move(other.m_blocks)),
      m_clock(std::exchange(other.m_clock, 0)) {}

FileBlockReader& FileBlockReader::operator=(FileBlockReader&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = std::exchange(other.m_size, 0);
        m_blocks = std::move(other.m_blocks);
        m_clock = std::exchange(other.m_clock, 0);
    }
    return *this;
}

FileBlockReader::~FileBlockReader() {
    release();
}

void FileBlockReader::release() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_blocks.clear();
}

Result<FileBlockReader> FileBlockReader::open(const std::filesystem::path& path) {
    FileBlockReader file;
    file.m_path = path;
    // Non-blocking: a FIFO without a writer would hold open() until one comes. Only regular
    // files pass the check below, and for them the flag changes nothing.
    file.m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.m_fd < 0)
        return fileError("Cannot open file", path, errno);
    struct stat info {};
    if (::fstat(file.m_fd, &info) != 0)
        return fileError("Cannot open file", path, errno);
    if (S_ISDIR(info.st_mode))
        return fileError("Cannot open file", path, EISDIR);
    // Devices and pipes have no size to show.
    if (!S_ISREG(info.st_mode))
        return fileError("Cannot open file", path, ENODEV);
    file.m_size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

std::size_t FileBlockReader::blockLength(std::uint64_t index) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(BlockSize, m_size - index * BlockSize));
}

const FileBlockReader::Block* FileBlockReader::cached(std::uint64_t index) const {
    for (Block& block : m_blocks) {
        if (block.lastUse != 0 && block.index == index) {
            block.lastUse = ++m_clock;
            return &block;
        }
    }
    return nullptr;
}

std::pair<const FileBlockReader::Block*, std::size_t>
FileBlockReader::load(std::uint64_t index) const {
    Block* slot = nullptr;
    if (m_blocks.size() < CachedBlocks) {
        slot = &m_blocks.emplace_back();
        slot->bytes = std::make_unique_for_overwrite<std::uint8_t[]>(BlockSize);
    } else {
        slot = &*std::min_element(
            m_blocks.begin(), m_blocks.end(),
            [](const Block& a, const Block& b) { return a.lastUse < b.lastUse; });
    }
    const std::size_t length = blockLength(index);
    const std::size_t got = readAt(m_fd, index * BlockSize, {slot->bytes.get(), length});
    slot->index = index;
    // A block cut short is read again next time, in case the file is readable again.
    slot->lastUse = got == length ? ++m_clock : 0;
    return {slot, got};
}

std::size_t FileBlockReader::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset >= m_size)
        return 0;
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_size - offset));
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        const std::uint64_t index = at / BlockSize;
        const auto skip = static_cast<std::size_t>(at % BlockSize);
        const std::size_t length = blockLength(index);
        const std::size_t want = std::min(length - skip, count - done);
        const std::span<std::uint8_t> into = out.subspan(done, want);

        const Block* block = cached(index);
        std::size_t available = length;
        if (block == nullptr) {
            // A whole block is wanted by a long read (a save, a copy), not by painting: caching
            // it would only push out the blocks on screen.
            if (want == BlockSize) {
                const std::size_t got = readAt(m_fd, at, into);
                done += got;
                if (got < want)
                    break;
                continue;
            }
            std::tie(block, available) = load(index);
        }
        const std::size_t take = std::min(want, available - std::min(available, skip));
        std::memcpy(into.data(), block->bytes.get() + skip, take);
        done += take;
        if (take < want)
            break;
    }
    return done;
}

} // namespace lumetra
