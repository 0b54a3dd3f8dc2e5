#pragma once

#include <QImage>

// A black-and-white picture (Format_Mono) brought to `target` by averaging the pixels each
// target pixel covers, as Format_Grayscale8: thin strokes of a fax page fitted to a window turn
// grey instead of dropping out, as they would with nearest-neighbour sampling. Works for any
// target size, each axis apart, so one call also corrects a page's aspect. Null for an empty
// target or a picture that is not Format_Mono.
QImage shrinkBilevel(const QImage& mono, QSize target);
