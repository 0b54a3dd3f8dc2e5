#include "core/decoders/faxdocument.h"

#include "core/decoders/dcx.h"
#include "core/decoders/faxtiff.h"
#include "core/decoders/rawg3.h"
#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumetra {

namespace {

// A raw G3 page is rarely above 200 KB; this is room for a long scroll of them.
constexpr std::uint64_t kMaxRawG3Bytes = std::uint64_t{16} << 20;

bool isTiff(const std::uint8_t* head) {
    return (head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43));
}

bool isDcx(const std::uint8_t* head) {
    return (std::uint32_t{head[0]} | std::uint32_t{head[1]} << 8 | std::uint32_t{head[2]} << 16 |
            std::uint32_t{head[3]} << 24) == kDcxMagic;
}

// Raw G3 has no header and no pages: one page, decoded at once, so that a file that is not
// G3 at all fails to open.
class RawG3Fax : public FaxDocument::Source {
public:
    explicit RawG3Fax(FaxPage page) : m_page(std::move(page)) {}
    int pageCount() const override { return 1; }
    Result<FaxPage> page(int index) override {
        if (index != 0)
            return Error{ERANGE, "The file has no page " + std::to_string(index + 1) + "."};
        try {
            return FaxPage(m_page);
        } catch (const std::bad_alloc&) {
            return Error{ENOMEM, "Not enough memory for the page."};
        }
    }

private:
    FaxPage m_page;
};

Result<std::unique_ptr<FaxDocument::Source>> openRawG3(const FileDescriptor& file,
                                                       const std::filesystem::path& path) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fileError("Cannot open file", path, errno);
    if (static_cast<std::uint64_t>(info.st_size) > kMaxRawG3Bytes)
        return Error{EFBIG, "The file is too large for a Group 3 fax."};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const Result<std::size_t> count = file.readUpTo(bytes.data() + done, bytes.size() - done);
        if (!count)
            return fileError("Cannot read file", path, count.error().code);
        if (*count == 0)
            break;
        done += *count;
    }
    bytes.resize(done);
    Result<FaxPage> page = decodeRawG3(bytes);
    if (!page)
        return page.error();
    return std::unique_ptr<FaxDocument::Source>(
        std::make_unique<RawG3Fax>(std::move(page).value()));
}

} // namespace

Result<FaxDocument> FaxDocument::open(const std::filesystem::path& path) {
    try {
        Result<FileDescriptor> file = FileDescriptor::openForReading(path);
        if (!file)
            return fileError("Cannot open file", path, file.error().code);
        std::uint8_t head[4] = {};
        const Result<std::size_t> count = file->readUpTo(head, sizeof head);
        if (!count)
            return fileError("Cannot read file", path, count.error().code);
        if (*count == 0)
            return Error{EINVAL, "The file is empty."};
        Result<std::unique_ptr<Source>> source = Error{};
        if (*count == 4 && isTiff(head)) {
            source = openTiffFax(path);
        } else if (*count == 4 && isDcx(head)) {
            source = openDcxFax(std::move(file).value());
        } else {
            if (::lseek(file->get(), 0, SEEK_SET) != 0)
                return fileError("Cannot read file", path, errno);
            source = openRawG3(*file, path);
        }
        if (!source)
            return source.error();
        return FaxDocument(std::move(source).value());
    } catch (const std::bad_alloc&) {
        return Error{ENOMEM, "Not enough memory for the file."};
    }
}

Result<FaxPage> FaxDocument::page(int index) {
    return m_source->page(index);
}

} // namespace lumetra
