#pragma once

namespace lumetra {

// How the current file is shown: by its type, or forced into the text or hex view.
enum class PreviewMode { Normal, Ascii, Hex };

} // namespace lumetra
