/*
 * Opens TIFF data with libtiff, either from a file descriptor or from bytes in memory through
 * client callbacks. Either way, each handle reports its errors and warnings into a TiffMessages
 * instead of the global handlers. collectingOptions builds open options that carry those handlers
 * and an allocation cap; the Options pointer frees them when the opening function returns. For
 * memory, a heap MemoryFile holds the span and a read position. Once libtiff accepts the data, its
 * ownership passes to the handle, and TIFFClose later frees it through closeMemory.
 */
#include "core/decoders/tiffhandle.h"

#include "core/io/fileerror.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

namespace {

std::string formatted(const char* format, va_list args) {
    // Messages longer than 511 characters are cut; vsnprintf ends the text with a NUL either way.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

int keepError(TIFF*, void* user, const char*, const char* format, va_list args) {
    // Only the latest message of each kind is kept, each call overwriting the last; returning 1
    // tells libtiff the message is handled, so the global handler is not called.
    static_cast<TiffMessages*>(user)->lastError = formatted(format, args);
    return 1;
}

int keepWarning(TIFF*, void* user, const char*, const char* format, va_list args) {
    static_cast<TiffMessages*>(user)->lastWarning = formatted(format, args);
    return 1;
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
using Options = std::unique_ptr<TIFFOpenOptions, OptionsFree>;

Options collectingOptions(TiffMessages& messages, std::uint64_t maxAllocation) {
    // A failed allocation gives a null Options, which both callers report as ENOMEM.
    Options options(TIFFOpenOptionsAlloc());
    if (options) {
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keepWarning, &messages);
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(maxAllocation));
    }
    return options;
}

Error notTiff(const std::string& name, const TiffMessages& messages) {
    return Error{EINVAL, messages.explain("Not a readable TIFF file \"" + name + "\"")};
}

// The bytes in memory as a file for libtiff.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    std::uint64_t position = 0;
};

// A negative size or a position at or past the end reads nothing; otherwise at most the bytes left
// are copied, and the position moves on by that count.
tmsize_t readMemory(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (size < 0 || file->position >= file->bytes.size())
        return 0;
    const std::uint64_t count = std::min<std::uint64_t>(static_cast<std::uint64_t>(size),
                                                        file->bytes.size() - file->position);
    std::memcpy(buffer, file->bytes.data() + file->position, count);
    file->position += count;
    return static_cast<tmsize_t>(count);
}

// Handles are opened for reading only; any write is reported as failed.
tmsize_t refuseWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    // SEEK_SET, or any other whence, counts from 0; a seek past the end is allowed, and reads
    // there return 0.
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = file->bytes.size();
    // libtiff passes negative offsets as large unsigned ones; wrapping gives the intended sum.
    file->position = base + offset;
    return file->position;
}

int closeMemory(thandle_t handle) {
    // The MemoryFile was allocated in openTiffBytes; this is where an open handle frees it.
    delete static_cast<MemoryFile*>(handle);
    return 0;
}

toff_t sizeOfMemory(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->bytes.size();
}

// The bytes are already in memory: libtiff reads them in place instead of copying.
int mapMemory(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<std::uint8_t*>(file->bytes.data());
    *size = file->bytes.size();
    return 1;
}

// Nothing was mapped, so there is nothing to undo.
void unmapMemory(thandle_t, void*, toff_t) {}

} // namespace

std::string TiffMessages::explain(const std::string& message) const {
    // An error is preferred over a warning as the reason.
    const std::string& reason = lastError.empty() ? lastWarning : lastError;
    return reason.empty() ? message + "." : message + ": " + reason + ".";
}

Result<TiffHandle> openTiffFile(const std::filesystem::path& path, TiffMessages& messages,
                                std::uint64_t maxAllocation) {
    // Non-blocking only so that a named pipe is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // O_NONBLOCK has no effect on reads of regular files, the only kind that gets past the checks
    // below.
    if (fd < 0)
        return fileError("Cannot open file", path, errno);
    struct stat info {};
    int code = 0;
    // Anything that is not a regular file is refused: a directory as EISDIR, a FIFO, socket or
    // device as EINVAL.
    if (::fstat(fd, &info) != 0)
        code = errno;
    else if (!S_ISREG(info.st_mode))
        code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    // Options are built only once the checks pass; a failure to allocate them is reported as
    // ENOMEM.
    const Options options = code == 0 ? collectingOptions(messages, maxAllocation) : nullptr;
    if (code == 0 && !options)
        code = ENOMEM;
    if (code != 0) {
        ::close(fd);
        return fileError("Cannot open file", path, code);
    }
    // libtiff owns the descriptor once the handle is open; a failed open leaves it to us.
    TIFF* tif = TIFFFdOpenExt(fd, path.c_str(), "rm", options.get());
    // The "m" in the mode "rm" tells libtiff not to map the file; on failure `messages` already
    // holds libtiff's reason, which notTiff adds to the error.
    if (tif == nullptr) {
        ::close(fd);
        return notTiff(path.string(), messages);
    }
    return TiffHandle(tif);
}

Result<TiffHandle> openTiffBytes(std::span<const std::uint8_t> bytes, TiffMessages& messages,
                                 std::uint64_t maxAllocation) {
    const Options options = collectingOptions(messages, maxAllocation);
    if (!options)
        return Error{ENOMEM, "Out of memory."};
    // An open handle frees the file through closeMemory; a failed open leaves it to us.
    auto file = std::make_unique<MemoryFile>(MemoryFile{bytes});
    TIFF* tif = TIFFClientOpenExt("memory", "r", file.get(), readMemory, refuseWrite, seekMemory,
                                  closeMemory, sizeOfMemory, mapMemory, unmapMemory, options.get());
    if (tif == nullptr)
        return notTiff("memory", messages);
    file.release();
    return TiffHandle(tif);
}

} // namespace lumetra
