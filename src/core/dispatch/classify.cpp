/*
 * Picks the viewer for one file. A forced Ascii or Hex mode wins outright. Otherwise the
 * extension, put through lowerAscii, is looked up in the table: a table error shows nothing, an
 * entry whose flag is not 1 falls back to text or hex by size, and an enabled entry's code picks
 * the viewer.
 */
#include "core/dispatch/classify.h"

#include <system_error>

namespace lumetra {

std::string extractFileExtension(std::string_view path) {
    // Searching for slash and dot together keeps a dot in a folder name out. "/a.b/c" gives "",
    // "/x/y.tar.gz" gives ".gz", and ".bashrc" gives the whole name.
    const auto dot = path.find_last_of("./");
    if (dot == std::string_view::npos || path[dot] != '.')
        return {};
    return std::string(path.substr(dot));
}

ViewerCall viewerForTypeCode(int code) {
    using enum ViewerOperation;
    const auto image = [](ImageLoader loader, int format) {
        return ViewerCall{ShowImage, loader, 0, format};
    };
    // Codes without a case, such as 2 to 5, 24, 25 or any above 29, give None. Codes 16 and 21
    // select the same loader and format.
    switch (code) {
    case 1:
        return {ShowWebPage};
    case 6:
        return image(ImageLoader::ViaPicture, 0);
    case 7:
        return image(ImageLoader::Icon, 0);
    case 8:
        return image(ImageLoader::Metafile, 0);
    case 9:
        return image(ImageLoader::Bitmap, 0);
    case 10:
        return image(ImageLoader::Jpeg, 0);
    case 11:
        return image(ImageLoader::MultiPage, 6);
    case 12:
        return image(ImageLoader::LibraryImage, 4);
    case 13:
        return image(ImageLoader::LibraryImage, 7);
    case 14:
        return image(ImageLoader::LibraryImage, 8);
    case 15:
        return image(ImageLoader::LibraryImage, 9);
    case 16:
    case 21:
        return image(ImageLoader::LibraryImage, 11);
    case 17:
        return image(ImageLoader::LibraryImage, 12);
    case 18:
        return image(ImageLoader::LibraryImage, 13);
    case 19:
        return image(ImageLoader::LibraryImage, 14);
    case 20:
        return image(ImageLoader::LibraryImage, 15);
    case 22:
        return image(ImageLoader::Psd, 0);
    case 23:
        return {ShowRichText};
    case 26:
        return {ShowExeReport};
    case 27:
        return {ShowMedia};
    case 28:
        return {ShowArchive};
    case 29:
        return {ShowFax};
    default:
        return {None};
    }
}

ViewerCall viewerForUnknownFile(std::uint64_t size) {
    // A file of 9,999,999 bytes shows as text; one of 10,000,000 bytes shows as hex.
    return {size < HexViewThreshold ? ViewerOperation::ShowText : ViewerOperation::ShowHex};
}

std::uint64_t fileSizeOrZero(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // So a missing or unreadable file opens as text.
    return error ? 0 : size;
}

ViewerCall classifyFile(const std::filesystem::path& file, PreviewMode mode,
                        const FileTypeTable& table) {
    switch (mode) {
    case PreviewMode::Ascii:
        return {ViewerOperation::ShowText};
    case PreviewMode::Hex:
        return {ViewerOperation::ShowHex};
    case PreviewMode::Normal:
        break;
    }
    const auto match = table.lookup(lowerAscii(extractFileExtension(file.string())));
    if (!match)
        return {ViewerOperation::None};
    // Flag 0 also comes from an extension that no entry matches, so unlisted extensions fall back
    // to text or hex too.
    if (match->flag != 1)
        return viewerForUnknownFile(fileSizeOrZero(file));
    return viewerForTypeCode(match->code);
}

} // namespace lumetra
