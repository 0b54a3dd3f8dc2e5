// Any bytes decode without reading or writing out of bounds; a page, when one is made, is a
// whole number of 1728-pixel rows at a fax resolution, and a refusal says why.

#include "core/decoders/rawg3.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto page = lumetra::decodeRawG3({data, size});
    if (!page.ok()) {
        if (page.error().message.empty())
            std::abort();
        return 0;
    }
    if (page->pixels != lumetra::FaxPage::Pixels::Bilevel || page->width != 1728 ||
        page->height <= 0 || page->stride != 216 ||
        page->bytes.size() != page->stride * static_cast<std::size_t>(page->height) ||
        page->xdpi != 204 || (page->ydpi != 98 && page->ydpi != 196))
        std::abort();
    return 0;
}
