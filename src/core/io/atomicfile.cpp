/*
 * Reads a whole file into memory, and writes one by way of a ReplacementFile so that the target
 * changes only when commit succeeds. Both functions report failures as file errors carrying the
 * errno code.
 */
#include "core/io/atomicfile.h"

#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"
#include "core/io/replacementfile.h"

#include <cstdint>
#include <system_error>

namespace lumetra {

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    const Result<FileDescriptor> file = FileDescriptor::openForReading(path);
    if (!file) {
        return fileError("Cannot open file", path, file.error().code);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const Result<std::size_t> count = file->readUpTo(buffer, sizeof buffer);
        if (!count) {
            return fileError("Cannot open file", path, count.error().code);
        }
        bytes.append(buffer, *count);
        // The loop ends at the first count smaller than the buffer; an empty file returns an empty
        // string after one read.
        if (*count < sizeof buffer) {
            return bytes;
        }
    }
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           ExistingEntry entry) {
    const std::filesystem::path folder = path.parent_path();
    // A bare file name has no parent folder, so nothing is created.
    if (!folder.empty()) {
        std::error_code ec;
        // create_directories creates every missing level and leaves existing ones alone.
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return fileError("Cannot create folder", folder, ec.value());
        }
    }
    Result<ReplacementFile> file = ReplacementFile::create(path, entry);
    if (!file) {
        return file.error();
    }
    const Status written =
        file.value().write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    if (!written) {
        return written;
    }
    return file.value().commit();
}

} // namespace lumetra
