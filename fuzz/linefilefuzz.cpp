// Splitting is stable: lines written back with joinLines split into the same lines again, and
// no line holds a line break or a NUL.

#include "core/config/linefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = lumetra::splitLines(text);
    for (const std::string& line : lines) {
        if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
            std::abort();
        }
    }
    if (lumetra::splitLines(lumetra::joinLines(lines)) != lines) {
        std::abort();
    }
    return 0;
}
