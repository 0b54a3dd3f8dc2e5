// Any bytes parsed and played without crashing, hanging or reading outside the input: the
// metafile is drawn onto a small picture, as a thumbnail would be.

#include "core/decoders/metafilerecords.h"
#include "loaders/metafileloader.h"
#include "offscreenapplication.h"

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace {

[[maybe_unused]] const QGuiApplication* const application = makeOffscreenApplication();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto parsed = lumetra::parseMetafile({data, size});
    if (!parsed)
        return 0;
    lumetra::MetafileDocument& document = parsed.value();
    // A plain WMF without a window: play it over an arbitrary frame.
    if (document.width == 0 || document.height == 0) {
        document.width = 64;
        document.height = 64;
    }
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::white);
    MetafileLoader::render(document, picture);
    return 0;
}
