// Decoding time of a large Photoshop composite against ImageMagick's convert:
//   psd_bench [RUNS [WIDTH HEIGHT]]
// Two files of WIDTH × HEIGHT (default 4000 × 3000) are written to the temp folder: 8-bit RGB
// with PackBits and 16-bit RGB stored raw. Each decoder runs RUNS times (default 3) per file
// and its best run counts; convert decodes the same composite to a PPM sent to /dev/null.
#include "core/psd/mypsd.h"
#include "psdwriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lumetra::psdwriter;

namespace {

// Smooth gradients with flat patches and a noisy band, so PackBits finds both runs and
// literals as in a photo with a sky.
Document picture(int width, int height, int depth) {
    Document document;
    document.width = width;
    document.height = height;
    document.depth = depth;
    document.resources = resolution(72);
    document.compression = depth == 8 ? 1 : 0;
    const int bytes = depth / 8;
    unsigned noise = 12345;
    for (int channel = 0; channel < 3; ++channel) {
        std::string samples(static_cast<std::size_t>(width) * height * bytes, '\0');
        std::size_t at = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245 + 12345;
                unsigned value = (x / 8 * (channel + 1) + y / 8) & 0xFF;
                if (y % 300 > 200) {
                    value = noise >> 24;
                }
                samples[at++] = static_cast<char>(value);
                if (bytes == 2) {
                    samples[at++] = static_cast<char>(noise >> 16);
                }
            }
        }
        document.planes.push_back(std::move(samples));
    }
    return document;
}

template <class Run> double bestSeconds(int runs, Run run) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            return -1;
        }
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void compare(const char* label, const fs::path& file, int width, int height, int runs) {
    const double ours = bestSeconds(runs, [&] {
        MyPSD::CPSD decoder;
        return decoder.Load(file) == 0 && decoder.DetachBitmap() != nullptr;
    });
    const std::string command = "convert '" + file.string() + "[0]' ppm:/dev/null";
    const double theirs =
        std::system("command -v convert >/dev/null 2>&1") != 0
            ? -1
            : bestSeconds(runs, [&] { return std::system(command.c_str()) == 0; });
    const double megapixels = static_cast<double>(width) * height / 1e6;
    std::printf("%-22s %8.1f MB  lumetra %7.1f ms (%6.1f Mpixel/s)", label,
                static_cast<double>(fs::file_size(file)) / 1e6, ours * 1e3, megapixels / ours);
    if (theirs > 0) {
        std::printf("  convert %7.1f ms (%6.1f Mpixel/s)  ratio %.2f\n", theirs * 1e3,
                    megapixels / theirs, theirs / ours);
    } else {
        std::printf("  convert not available\n");
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::stoi(argv[1])) : 3;
    const int width = argc > 3 ? std::stoi(argv[2]) : 4000;
    const int height = argc > 3 ? std::stoi(argv[3]) : 3000;
    const fs::path folder =
        fs::temp_directory_path() / ("lumetra-psd-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path packBitsFile = folder / "rgb8packbits.psd";
    const fs::path rawFile = folder / "rgb16raw.psd";
    std::ofstream(packBitsFile, std::ios::binary) << picture(width, height, 8).bytes();
    std::ofstream(rawFile, std::ios::binary) << picture(width, height, 16).bytes();

    std::printf("%d x %d, best of %d runs\n", width, height, runs);
    compare("RGB 8-bit PackBits", packBitsFile, width, height, runs);
    compare("RGB 16-bit raw", rawFile, width, height, runs);
    fs::remove_all(folder);
    return 0;
}
