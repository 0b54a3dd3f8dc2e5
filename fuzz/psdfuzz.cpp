// Any bytes load without reading or writing out of bounds, and a bitmap, when one is made, has
// the header's size and a full buffer.

#include "core/psd/mypsd.h"
#include "core/psd/psdfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Headers of more than 4 million pixels would have most runs fill white bitmaps of up to a
    // gigabyte; how such sizes are refused is covered by the unit tests.
    if (size >= 22) {
        const std::int64_t height = MyPSD::ReadBigEndian(data + 14, 4);
        const std::int64_t width = MyPSD::ReadBigEndian(data + 18, 4);
        if (height > 0 && width > 0 && height * width > (std::int64_t{1} << 22)) {
            return 0;
        }
    }
    // The decoder reads files, so each input goes through a file of this process's own,
    // removed when the process ends.
    struct InputFile {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("lumetra-psdfuzz-" + std::to_string(getpid()));
        ~InputFile() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const InputFile input;
    {
        std::ofstream out(input.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    MyPSD::CPSD decoder;
    const int result = decoder.Load(input.path);
    const auto bitmap = decoder.DetachBitmap();
    if (result < -12 || result > 0 || (bitmap && result != 0)) {
        std::abort();
    }
    if (bitmap &&
        (bitmap->width != decoder.headerInfo().nWidth ||
         bitmap->height != decoder.headerInfo().nHeight ||
         bitmap->stride < 3 * static_cast<std::size_t>(bitmap->width) ||
         bitmap->bytes.size() != bitmap->stride * static_cast<std::size_t>(bitmap->height))) {
        std::abort();
    }
    return 0;
}
