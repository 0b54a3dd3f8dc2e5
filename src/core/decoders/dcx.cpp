#include "core/decoders/dcx.h"

#include "core/decoders/pcx.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

// A PCX page holds at most 1 GiB of pixels, and run-length coding does not shrink a page
// below a quarter of that.
constexpr std::uint64_t kMaxPageBytes = std::uint64_t{256} << 20;

std::uint32_t littleEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

// Reads up to `size` bytes at `offset`; fewer when the file ends first.
Result<std::vector<std::uint8_t>> readAt(int fd, std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count =
            ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Error{errno, "Cannot read the file."};
        }
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    bytes.resize(done);
    return bytes;
}

double dpiOf(int ppm) {
    // PCX keeps whole dots per inch; the decoder gave them as pixels per metre.
    return ppm > 0 ? std::round(ppm * 0.0254) : 0;
}

class DcxFax : public FaxDocument::Source {
public:
    DcxFax(FileDescriptor file, std::vector<std::uint32_t> offsets, std::uint64_t size)
        : m_file(std::move(file)), m_offsets(std::move(offsets)), m_size(size) {}

    int pageCount() const override { return static_cast<int>(m_offsets.size()); }

    Result<FaxPage> page(int index) override {
        if (index < 0 || index >= pageCount())
            return Error{ERANGE, "The file has no page " + std::to_string(index + 1) + "."};
        const std::uint64_t start = m_offsets[index];
        // A page runs to the next page that follows it, or to the end of the file.
        std::uint64_t end = m_size;
        for (const std::uint32_t offset : m_offsets) {
            if (offset > start)
                end = std::min<std::uint64_t>(end, offset);
        }
        if (start >= end)
            return Error{EINVAL, "Page " + std::to_string(index + 1) + " lies outside the file."};
        if (end - start > kMaxPageBytes)
            return Error{EFBIG, "Page " + std::to_string(index + 1) + " is too large."};
        try {
            Result<std::vector<std::uint8_t>> bytes =
                readAt(m_file.get(), start, static_cast<std::size_t>(end - start));
            if (!bytes)
                return bytes.error();
            Result<RasterImage> decoded = decodePcx(*bytes);
            if (!decoded)
                return decoded.error();
            FaxPage page = faxPageFromRgba(std::move(decoded.value()));
            page.xdpi = dpiOf(decoded.value().xppm);
            page.ydpi = dpiOf(decoded.value().yppm);
            return page;
        } catch (const std::bad_alloc&) {
            return Error{ENOMEM, "Not enough memory for the page."};
        }
    }

private:
    FileDescriptor m_file;
    std::vector<std::uint32_t> m_offsets;
    std::uint64_t m_size;
};

} // namespace

Result<std::vector<std::uint32_t>> readDcxOffsets(std::span<const std::uint8_t> head) {
    if (head.size() < 8 || littleEndian32(head.data()) != kDcxMagic)
        return Error{EINVAL, "Not a DCX file."};
    std::vector<std::uint32_t> offsets;
    for (std::size_t at = 4; at + 4 <= head.size() && offsets.size() < kDcxMaxPages; at += 4) {
        const std::uint32_t offset = littleEndian32(head.data() + at);
        if (offset == 0)
            break;
        offsets.push_back(offset);
    }
    if (offsets.empty())
        return Error{EINVAL, "The DCX file has no pages."};
    return offsets;
}

Result<std::unique_ptr<FaxDocument::Source>> openDcxFax(FileDescriptor file) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return Error{errno, "Cannot read the file."};
    Result<std::vector<std::uint8_t>> head = readAt(file.get(), 0, 4 + 4 * (kDcxMaxPages + 1));
    if (!head)
        return head.error();
    Result<std::vector<std::uint32_t>> offsets = readDcxOffsets(*head);
    if (!offsets)
        return offsets.error();
    return std::unique_ptr<FaxDocument::Source>(std::make_unique<DcxFax>(
        std::move(file), std::move(offsets).value(), static_cast<std::uint64_t>(info.st_size)));
}

} // namespace lumetra
