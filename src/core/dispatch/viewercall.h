#pragma once

#include "core/dispatch/imageloader.h"

#include <string>

namespace lumetra {

// The viewer entry the dispatcher picks for a file.
enum class ViewerOperation {
    None, // leave the content pane as it is
    ShowImage,
    ShowText,
    ShowHex,
    ShowRichText,
    ShowExeReport,
    ShowArchive,
    ShowWebPage,
    ShowMedia,
    ShowFax,
};

struct ViewerCall {
    ViewerOperation operation = ViewerOperation::None;
    // Only for ShowImage: the loader, the page and the image library's format number.
    ImageLoader loader = ImageLoader::ViaPicture;
    int page = 0;
    int format = 0;

    bool operator==(const ViewerCall&) const = default;
};

// One stable line for scripts: "ShowImage Jpeg 0 0", "ShowText", "none".
std::string describe(const ViewerCall& call);

} // namespace lumetra
