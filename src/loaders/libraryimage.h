#pragma once

#include "loaders/imagerequest.h"
#include "loaders/loadedimage.h"

#include <QSize>
#include <QString>

// The formats the image library numbers: 4 PNG, 6 TIFF, 7 Targa, 8 PCX, 9 WBMP and 11 to 15,
// the JPEG 2000 family, which is recognised by content.
namespace LibraryImage {

constexpr int Png = 4;
constexpr int Tiff = 6;
constexpr int Targa = 7;
constexpr int Pcx = 8;
constexpr int Wbmp = 9;
constexpr int FirstJasper = 11;
constexpr int LastJasper = 15;

// The request's page counts only for TIFF, which also reports its pages (also when the page
// asked for cannot be read); the fit lets JPEG 2000 decode at a reduced resolution.
LoadedImage load(const ImageRequest& request);

} // namespace LibraryImage
