/*
 * Names each ImageLoader after its enumerator, the form describe() prints. A value outside the
 * enumeration falls through the switch to an empty view.
 */
#include "core/dispatch/imageloader.h"

namespace lumetra {

std::string_view imageLoaderName(ImageLoader loader) {
    switch (loader) {
    case ImageLoader::ViaPicture:
        return "ViaPicture";
    case ImageLoader::Jpeg:
        return "Jpeg";
    case ImageLoader::Bitmap:
        return "Bitmap";
    case ImageLoader::Icon:
        return "Icon";
    case ImageLoader::Metafile:
        return "Metafile";
    case ImageLoader::MultiPage:
        return "MultiPage";
    case ImageLoader::LibraryImage:
        return "LibraryImage";
    case ImageLoader::Psd:
        return "Psd";
    }
    return "";
}

} // namespace lumetra
