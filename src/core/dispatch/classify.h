#pragma once

#include "core/dispatch/filetypetable.h"
#include "core/dispatch/previewmode.h"
#include "core/dispatch/viewercall.h"
#include "core/text/asciicase.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// Files without a viewer of their own open as text below this size, as hex from it on.
constexpr std::uint64_t HexViewThreshold = 10'000'000;

// The extension as the last dot of the file name starts it, dot included; empty when the
// name has no dot.
std::string extractFileExtension(std::string_view path);

// The viewer operation a type code selects; ViewerOperation::None for codes without one.
ViewerCall viewerForTypeCode(int code);

// Text or hex view by size, for files without an enabled entry.
ViewerCall viewerForUnknownFile(std::uint64_t size);

// The file's size, or 0 when it cannot be found.
std::uint64_t fileSizeOrZero(const std::filesystem::path& file);

// The whole decision of the dispatcher for one file. A table entry that cannot be read
// yields ViewerOperation::None: nothing is shown.
ViewerCall classifyFile(const std::filesystem::path& file, PreviewMode mode,
                        const FileTypeTable& table);

} // namespace lumetra
