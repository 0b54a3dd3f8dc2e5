#pragma once

// Fax files made with ImageMagick and libtiff's tools, for the fax tests and benchmark.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lumetra::faxfixture {

// A black box on a page, corners included.
struct Box {
    int left, top, right, bottom;
};

inline bool toolsPresent() {
    return std::system("command -v convert >/dev/null && command -v tiffcp >/dev/null") == 0;
}

inline bool run(const std::filesystem::path& folder, const std::string& commands) {
    return std::system(("cd '" + folder.string() + "' && " + commands).c_str()) == 0;
}

// The pages drawn by ImageMagick: 1728 pixels wide, `rows` tall, one box each.
inline std::string pagesArguments(int rows, const std::vector<Box>& boxes) {
    std::string arguments;
    for (const Box& box : boxes)
        arguments += " \\( -size 1728x" + std::to_string(rows) +
                     " xc:white -fill black -draw 'rectangle " + std::to_string(box.left) + "," +
                     std::to_string(box.top) + " " + std::to_string(box.right) + "," +
                     std::to_string(box.bottom) + "' \\)";
    return arguments;
}

// A fax as class F TIFF: min-is-white pages of 204 x `ydpi` dpi compressed by tiffcp -c
// `compression` ("g3", "g3:2d", "g4"), plus `tiffcpOptions`.
inline bool makeFaxTiff(const std::filesystem::path& folder, const std::string& name,
                        const std::string& compression, int ydpi, int rows,
                        const std::vector<Box>& boxes, const std::string& tiffcpOptions = "") {
    return run(folder, "convert" + pagesArguments(rows, boxes) +
                           " -alpha off -depth 1 -units PixelsPerInch -density 204x" +
                           std::to_string(ydpi) + " -define quantum:polarity=min-is-white '" +
                           name + ".plain.tif' && " + "tiffcp -c " + compression + " " +
                           tiffcpOptions + " '" + name + ".plain.tif' '" + name + "' && rm '" +
                           name + ".plain.tif'");
}

// Page `page` of a picture as ImageMagick reads it, as PBM rows (one bit a pixel, 1 black,
// rows padded to bytes); empty when it cannot.
inline std::vector<unsigned char> pbmRows(const std::filesystem::path& file, int page, int& width,
                                          int& height) {
    std::vector<unsigned char> rows;
    const std::string command =
        "convert '" + file.string() + "[" + std::to_string(page) + "]' pbm:-";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return rows;
    if (std::fscanf(pipe, "P4 %d %d", &width, &height) == 2 && std::fgetc(pipe) != EOF) {
        rows.resize(std::size_t((width + 7) / 8) * height);
        rows.resize(std::fread(rows.data(), 1, rows.size(), pipe));
    }
    ::pclose(pipe);
    return rows;
}

} // namespace lumetra::faxfixture
