// Stands in for libFuzzer where it is not available: runs every file named on the command
// line, or found in a folder named there, through the fuzz target once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool replayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "Cannot open " << path << "\n";
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    bool failed = false;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path argument = argv[i];
        std::error_code ec;
        if (!std::filesystem::is_directory(argument, ec)) {
            failed |= !replayFile(argument);
            ++replayed;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argument, ec)) {
            if (entry.is_regular_file()) {
                failed |= !replayFile(entry.path());
                ++replayed;
            }
        }
        if (ec) {
            std::cerr << "Cannot list " << argument << ": " << ec.message() << "\n";
            failed = true;
        }
    }
    std::cout << "Replayed " << replayed << " inputs\n";
    // An empty corpus would pass without testing anything.
    return failed || replayed == 0 ? 1 : 0;
}
