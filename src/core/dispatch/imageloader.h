#pragma once

#include <string_view>

namespace lumetra {

// How the image viewer decodes a picture.
enum class ImageLoader { ViaPicture, Jpeg, Bitmap, Icon, Metafile, MultiPage, LibraryImage, Psd };

std::string_view imageLoaderName(ImageLoader loader);

} // namespace lumetra
