#pragma once

#include "core/dispatch/imageloader.h"

#include <QSize>
#include <QString>

// What to load: the file, the way the dispatcher chose, and the size it will be fitted into.
struct ImageRequest {
    QString path;
    lumetra::ImageLoader loader = lumetra::ImageLoader::ViaPicture;
    int page = 0;
    // The image library's format number, for MultiPage and LibraryImage.
    int format = 0;
    // Device pixels the picture is fitted into; formats that can decode at a reduced scale
    // (JPEG, JPEG 2000) decode just large enough for it. Empty: full size.
    QSize fitSize;
    // A first look is enough: JPEG 2000, whose full levels are slow, decodes a level four
    // times smaller than the fit needs, to be sharpened once it is on screen.
    bool preview = false;

    bool operator==(const ImageRequest&) const = default;
};

size_t qHash(const ImageRequest& request, size_t seed = 0);
