#include "core/text/hexdump.h"

#include "core/io/filedescriptor.h"
#include "core/io/fileerror.h"
#include "core/io/replacementfile.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <system_error>

namespace lumetra {

namespace {

constexpr std::size_t BytesPerLine = 16;
constexpr std::size_t CharsPerLine = BytesPerLine * 3 + 2;
// Blocks this large make the cost of each system call negligible. Most of the time goes to
// the kernel copying the output, three bytes for every byte read, into the page cache.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

// "00 " to "FF ", each padded to four bytes so that one fixed-size copy places it; the pad
// byte is overwritten by the next text or by the line's CR.
constexpr auto HexTexts = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<std::uint8_t, 4>, 256> texts{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i] = {static_cast<std::uint8_t>(digits[i >> 4]),
                    static_cast<std::uint8_t>(digits[i & 15]), ' ', 0};
    }
    return texts;
}();

// Needs one byte of room after the line for the last pad byte.
std::uint8_t* formatLine(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(out + 3 * i, HexTexts[bytes[i]].data(), 4);
    }
    out += 3 * count;
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

std::size_t formatLines(const std::uint8_t* bytes, std::size_t count, std::uint8_t* out) {
    std::uint8_t* const start = out;
    std::size_t done = 0;
    for (; count - done >= BytesPerLine; done += BytesPerLine) {
        out = formatLine(bytes + done, BytesPerLine, out);
    }
    if (done < count) {
        out = formatLine(bytes + done, count - done, out);
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace

Status writeHexDump(const std::filesystem::path& source, const std::filesystem::path& target) {
    Result<FileDescriptor> input = FileDescriptor::openForReading(source);
    if (!input) {
        return fileError("Cannot open file", source, input.error().code);
    }
    ::posix_fadvise(input->get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    Result<ReplacementFile> output = ReplacementFile::create(target);
    if (!output) {
        return output.error();
    }
    const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(BlockBytes);
    const auto text = std::make_unique_for_overwrite<std::uint8_t[]>(
        BlockBytes / BytesPerLine * CharsPerLine + 1);
    for (;;) {
        // Whole blocks keep lines from straddling two reads: only the last block is short.
        const Result<std::size_t> count = input->readUpTo(block.get(), BlockBytes);
        if (!count) {
            return fileError("Cannot read file", source, count.error().code);
        }
        const std::size_t length = formatLines(block.get(), *count, text.get());
        if (const Status written = output.value().write({text.get(), length}); !written) {
            return written;
        }
        if (*count < BlockBytes) {
            break;
        }
    }
    return output.value().commit();
}

} // namespace lumetra
