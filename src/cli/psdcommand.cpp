#include "cli/psdcommand.h"

#include "core/psd/mypsd.h"

#include <cstdint>
#include <fstream>
#include <iostream>

namespace {

void putLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i, value >>= 8) {
        out += static_cast<char>(value & 0xFF);
    }
}

// The decoder's buffer is already a 24-bit bottom-up DIB; only the two headers are added.
bool writeBmp(const std::string& path, const lumetra::RasterImage& image) {
    constexpr std::uint32_t HeadersSize = 14 + 40;
    std::string headers;
    headers += "BM";
    putLittleEndian(headers, HeadersSize + static_cast<std::uint32_t>(image.bytes.size()), 4);
    putLittleEndian(headers, 0, 4);
    putLittleEndian(headers, HeadersSize, 4);
    putLittleEndian(headers, 40, 4);
    putLittleEndian(headers, static_cast<std::uint32_t>(image.width), 4);
    putLittleEndian(headers, static_cast<std::uint32_t>(image.height), 4);
    putLittleEndian(headers, 1, 2);
    putLittleEndian(headers, 24, 2);
    putLittleEndian(headers, 0, 4);
    putLittleEndian(headers, static_cast<std::uint32_t>(image.bytes.size()), 4);
    putLittleEndian(headers, static_cast<std::uint32_t>(image.xppm), 4);
    putLittleEndian(headers, static_cast<std::uint32_t>(image.yppm), 4);
    putLittleEndian(headers, 0, 4);
    putLittleEndian(headers, 0, 4);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(headers.data(), static_cast<std::streamsize>(headers.size()));
    out.write(reinterpret_cast<const char*>(image.bytes.data()),
              static_cast<std::streamsize>(image.bytes.size()));
    return static_cast<bool>(out.flush());
}

} // namespace

int runPsdCommand(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.size() > 2) {
        std::cerr << "lumetra-cli: psd takes one FILE and optionally OUT.bmp\n";
        return 2;
    }
    MyPSD::CPSD decoder;
    const int result = decoder.Load(arguments[0]);
    const auto bitmap = decoder.DetachBitmap();
    std::cout << "result=" << result << " width=" << decoder.headerInfo().nWidth
              << " height=" << decoder.headerInfo().nHeight
              << " xppm=" << (bitmap ? bitmap->xppm : 0) << " yppm=" << (bitmap ? bitmap->yppm : 0)
              << '\n';
    if (arguments.size() == 2) {
        if (!bitmap) {
            std::cerr << "lumetra-cli: " << arguments[0] << " gives no picture\n";
            return 1;
        }
        if (!writeBmp(arguments[1], *bitmap)) {
            std::cerr << "lumetra-cli: cannot write " << arguments[1] << '\n';
            return 1;
        }
    }
    return result == 0 ? 0 : 1;
}
