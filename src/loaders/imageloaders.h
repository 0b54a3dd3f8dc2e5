#pragma once

#include "loaders/imagerequest.h"
#include "loaders/loadedimage.h"

// Loads a picture the way the dispatcher chose. Safe to call on any thread; never throws.
LoadedImage loadImage(const ImageRequest& request);
