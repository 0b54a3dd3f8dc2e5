#pragma once

#include "core/decoders/metafilerecords.h"
#include "loaders/loadedimage.h"

#include <QImage>
#include <QString>

// Windows metafiles (WMF, placeable or plain, and EMF) as pictures: a bitmap of the metafile's
// size at 96 dpi, white, with the metafile drawn on it.
namespace MetafileLoader {

LoadedImage load(const QString& path);
LoadedImage decode(std::span<const std::uint8_t> bytes);

// Draws a parsed metafile scaled onto the whole of target. A plain WMF that sets no window
// must have been measured (see decode).
void render(const lumetra::MetafileDocument& document, QImage& target);

} // namespace MetafileLoader
